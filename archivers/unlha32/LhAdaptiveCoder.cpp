#include "LhAdaptiveCoder.h"

namespace lzh {

template <int Symbols>
void AdaptiveTree<Symbols>::resetRuns()
{
    // Run 0 is none: the root's and the mark behind the last node.
    freeCount_ = 0;
    for (int r = kNodes; r >= 1; --r)
        freeRuns_[freeCount_++] = r;
}

template <int Symbols>
void AdaptiveTree<Symbols>::startAll()
{
    resetRuns();
    nodes_ = kNodes;
    // The leaves at the end, symbol 0 at the last node; one run of weight 1.
    const int leaves = newRun();
    for (int s = 0; s < Symbols; ++s) {
        const int at = kNodes - 1 - s;
        weight_[at] = 1;
        child_[at] = ~s;
        leaf_[s] = at;
        run_[at] = leaves;
    }
    runStart_[leaves] = Symbols - 1;
    // Each inner node over the next pair from the end.
    for (int at = Symbols - 2, pair = kNodes - 1; at >= 0; --at, pair -= 2) {
        weight_[at] = weight_[pair] + weight_[pair - 1];
        child_[at] = pair;
        parent_[pair] = parent_[pair - 1] = at;
        if (at == 0)
            break;
        run_[at] = weight_[at] == weight_[at + 1] ? run_[at + 1] : newRun();
        runStart_[run_[at]] = at;
    }
    rootWeight_ = weight_[0];
    weight_[0] = kAboveAll;
}

template <int Symbols>
void AdaptiveTree<Symbols>::startOne()
{
    resetRuns();
    nodes_ = 1;
    rootWeight_ = 1;
    weight_[0] = kAboveAll;
    child_[0] = ~0;
    leaf_[0] = 0;
}

template <int Symbols>
void AdaptiveTree<Symbols>::rebuild()
{
    if (nodes_ == 1) {
        rootWeight_ = (rootWeight_ + 1) / 2;
        return;
    }
    // The leaves to the front in their order, halved (rounded up: none falls to 0 from 1).
    weight_[0] = rootWeight_;
    int from = -1;
    for (int i = 0; i < nodes_; ++i) {
        if (child_[i] < 0) {
            ++from;
            weight_[from] = (weight_[i] + 1) / 2;
            child_[from] = child_[i];
        }
    }
    // From the end: leaves, and over each pair an inner node, in front of the leaves that weigh no more than it.
    int at = nodes_ - 1;
    for (int pair = nodes_ - 2; at >= 0; pair -= 2) {
        for (; at >= pair; --at, --from) {
            weight_[at] = weight_[from];
            child_[at] = child_[from];
        }
        const uint32_t w = weight_[pair] + weight_[pair + 1];
        for (; from >= 0 && weight_[from] <= w; --at, --from) {
            weight_[at] = weight_[from];
            child_[at] = child_[from];
        }
        weight_[at] = w;
        child_[at] = pair + 1;
        --at;
    }
    resetRuns();
    rootWeight_ = weight_[0];
    weight_[0] = kAboveAll;
    place(child_[0], 0);
    run_[0] = 0;
    for (int i = 1; i < nodes_; ++i) {
        place(child_[i], i);
        joinOrStart(i, weight_[i]);
    }
}

template <int Symbols>
void AdaptiveTree<Symbols>::addLeaf(int symbol)
{
    const int last = nodes_ - 1, moved = last + 1, added = last + 2;
    if (added >= kNodes || child_[last] >= 0 || symbol >= Symbols)
        throw BadData{}; // cannot be: the tree is ours, not the data's
    child_[moved] = child_[last];
    leaf_[~child_[moved]] = moved;
    child_[added] = ~symbol;
    leaf_[symbol] = added;
    child_[last] = added;
    parent_[moved] = parent_[added] = last;
    if (last == 0) {
        weight_[moved] = rootWeight_;
        --rootWeight_;
        run_[moved] = newRun();
        runStart_[run_[moved]] = moved;
    } else {
        weight_[moved] = weight_[last];
        run_[moved] = run_[last];
    }
    weight_[added] = 0;
    run_[added] = newRun();
    runStart_[run_[added]] = added;
    nodes_ += 2;
    count(symbol);
}

template class AdaptiveTree<286>;
template class AdaptiveTree<128>;

}
