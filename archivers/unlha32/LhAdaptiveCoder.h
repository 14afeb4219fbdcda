// -lh2-: the codes of -lh3- and the upper 7 bits of positions as adaptive Huffman codes, updated after every
// symbol. The position code starts with one symbol and gains one for every 64 bytes written, up to 128.
#pragma once

#include "LhBits.h"

#include <cstdint>

namespace lzh {

// A Huffman tree in sibling order: node 0 the root, weights never growing with the node number, the two children
// of a node side by side (child c and c - 1). Nodes of equal weight form runs; a node that grows first changes
// places with the first node of its run, so that the order holds. The root is in no run. The decoder must keep
// the very tree the encoder kept, down to the order of equal weights.
template <int Symbols>
class AdaptiveTree {
public:
    // Every symbol, weight 1.
    void startAll();
    // Symbol 0 alone, as the root, weight 1.
    void startOne();

    int decode(LhBits& in) const
    {
        int c = child_[0];
        while (c >= 0)
            c = child_[c - int(in.bit())];
        return ~c;
    }
    // Adds 1 to the weights from the symbol's leaf up to the root.
    void count(int symbol)
    {
        if (rootWeight_ == kLimit)
            rebuild();
        for (int p = leaf_[symbol]; p != 0;)
            p = grow(p);
        ++rootWeight_;
    }
    // The last node (a leaf) becomes the parent of itself and of a new leaf for symbol, which is counted once.
    void addLeaf(int symbol);

private:
    static constexpr int kNodes = 2 * Symbols - 1;
    static constexpr uint32_t kLimit = 0x8000;     // weights are halved when the root's reaches it
    static constexpr uint32_t kAboveAll = 0xFFFFFFFF; // in weight_[0], so that no node joins the root

    // One step up: p (or the first node of its run, after they changed places) grows by 1; answers its parent.
    int grow(int p)
    {
        const int r = run_[p];
        const int first = runStart_[r];
        if (first != p) {
            const int a = child_[p], b = child_[first];
            child_[p] = b;
            child_[first] = a;
            place(a, first);
            place(b, p);
            p = first;
        } else if (run_[p + 1] != r) {
            // Alone in its run: the run grows with it, or it joins the run in front.
            if (++weight_[p] == weight_[p - 1]) {
                dropRun(r);
                run_[p] = run_[p - 1];
            }
            return parent_[p];
        }
        // p leaves the front of its run for the run in front of it or a run of its own.
        ++runStart_[r];
        joinOrStart(p, ++weight_[p]);
        return parent_[p];
    }
    void joinOrStart(int p, uint32_t w)
    {
        if (w == weight_[p - 1]) {
            run_[p] = run_[p - 1];
        } else {
            run_[p] = newRun();
            runStart_[run_[p]] = p;
        }
    }
    void place(int content, int at)
    {
        if (content >= 0)
            parent_[content] = parent_[content - 1] = at;
        else
            leaf_[~content] = at;
    }
    int newRun() { return freeRuns_[--freeCount_]; }
    void dropRun(int r) { freeRuns_[freeCount_++] = r; }
    void resetRuns();
    // Halves every weight and rebuilds the tree in sibling order.
    void rebuild();

    int nodes_ = 0;
    uint32_t rootWeight_ = 0;
    uint32_t weight_[kNodes + 1] = {};
    int child_[kNodes + 1] = {};      // >= 0: the first of the two children; < 0: ~symbol of a leaf
    int parent_[kNodes + 1] = {};
    int run_[kNodes + 2] = {};        // the node's run of equal weights; 0 for the root and behind the last node
    int runStart_[kNodes + 2] = {};   // the first node of a run
    int leaf_[Symbols] = {};
    int freeRuns_[kNodes + 1] = {};
    int freeCount_ = 0;
};

class Lh2Coder {
public:
    Lh2Coder()
    {
        codes_.startAll();
        positions_.startOne();
    }

    int code(LhBits& in)
    {
        const int s = codes_.decode(in);
        codes_.count(s);
        return s == kCodes - 1 ? s + int(in.take(8)) : s;
    }
    // written: the bytes decoded before this match.
    size_t distance(LhBits& in, uint64_t written)
    {
        for (; nextLeaf_ < kDictionary && nextLeaf_ < written; nextLeaf_ += 64)
            positions_.addLeaf(int(nextLeaf_ / 64));
        const int s = positions_.decode(in);
        positions_.count(s);
        return (size_t(s) << 6 | in.take(6)) + 1;
    }

private:
    static constexpr int kCodes = 286;
    static constexpr uint64_t kDictionary = 8192;

    AdaptiveTree<kCodes> codes_;
    AdaptiveTree<kDictionary / 64> positions_;
    uint64_t nextLeaf_ = 64;
};

extern template class AdaptiveTree<286>;
extern template class AdaptiveTree<128>;

}
