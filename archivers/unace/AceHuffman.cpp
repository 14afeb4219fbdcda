#include "AceHuffman.h"

#include <algorithm>
#include <utility>

namespace ace {

namespace {

struct Pair {
    uint8_t width;
    uint16_t symbol;
};

// The order of equal widths decides the codes: ACE sorts with this particular quicksort, and the codes only
// match the encoder's when the same unstable order comes out.
void Sort(Pair* a, int lo, int hi)
{
    const int pivot = a[hi].width;
    int i = lo, j = hi;
    do {
        while (i < hi && a[i].width > pivot)
            ++i;
        while (j > lo && a[j].width < pivot)
            --j;
        if (i <= j) {
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
    } while (i < j);
    if (lo < j) {
        if (j - lo >= 2)
            Sort(a, lo, j);
        else if (a[lo].width < a[j].width)
            std::swap(a[lo], a[j]);
    }
    if (i < hi) {
        if (hi - i >= 2)
            Sort(a, i, hi);
        else if (a[i].width < a[hi].width)
            std::swap(a[i], a[hi]);
    }
}

}

bool HuffmanTree::build(const uint8_t* widths, int count, int maxWidth, int symbols)
{
    Pair pairs[512];
    if (count <= 0 || count > 512)
        return false;
    int nonzero = 0;
    for (int i = 0; i < count; ++i) {
        if (widths[i] > maxWidth)
            return false;
        pairs[i] = {widths[i], uint16_t(i)};
        nonzero += widths[i] != 0;
    }
    Sort(pairs, 0, count - 1);
    if (nonzero < 2)
        pairs[0].width = 1;
    width_ = maxWidth;
    table_.assign(size_t(1) << maxWidth, 0);
    size_t slot = 0;
    for (int i = count - 1; i >= 0; --i) {
        const int w = pairs[i].width;
        if (w == 0)
            continue;
        const size_t n = size_t(1) << (maxWidth - w);
        if (slot + n > table_.size())
            return false;
        // A symbol beyond the alphabet keeps its slots empty: decoding it is an error.
        if (pairs[i].symbol < symbols)
            std::fill_n(table_.begin() + long(slot), n, uint32_t(w) << 16 | pairs[i].symbol);
        slot += n;
    }
    return true;
}

bool HuffmanTree::read(BitReader& in, int maxWidth, int symbols)
{
    const int count = int(in.bits(9)) + 1;
    if (count > symbols + 1)
        return false;
    const int lower = int(in.bits(4));
    const int upper = int(in.bits(4));
    uint8_t widthWidths[16];
    for (int i = 0; i <= upper; ++i)
        widthWidths[i] = uint8_t(in.bits(3));
    HuffmanTree widthTree;
    if (!widthTree.build(widthWidths, upper + 1, 7, upper + 1))
        return false;
    uint8_t widths[512];
    int n = 0;
    while (n < count) {
        const int s = widthTree.decode(in);
        if (s < 0 || in.failed())
            return false;
        if (s < upper) {
            widths[n++] = uint8_t(s);
        } else {
            int run = int(in.bits(4)) + 4;
            while (run-- > 0 && n < count)
                widths[n++] = 0;
        }
    }
    if (upper > 0)
        for (int i = 1; i < count; ++i)
            widths[i] = uint8_t((widths[i] + widths[i - 1]) % upper);
    for (int i = 0; i < count; ++i)
        if (widths[i] != 0)
            widths[i] = uint8_t(widths[i] + lower);
    // The width list may run one past the alphabet; that symbol is a code of its own (a length tree uses it).
    return build(widths, count, maxWidth, symbols + 1);
}

}
