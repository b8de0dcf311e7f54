#pragma once
// A set of row indexes kept as sorted, disjoint, non-adjacent ranges: the selection of a list
// with a million rows costs a few ranges, and inserting or deleting a row shifts the rest.
#include <algorithm>
#include <vector>

class TIndexRanges {
public:
    struct TRange {
        int First, Last; // inclusive
    };

    bool Contains(int I) const {
        auto it = std::upper_bound(FRanges.begin(), FRanges.end(), I,
                                   [](int v, const TRange& r) { return v < r.First; });
        return it != FRanges.begin() && std::prev(it)->Last >= I;
    }
    bool Empty() const { return FRanges.empty(); }
    const std::vector<TRange>& Ranges() const { return FRanges; }
    long long Count() const {
        long long n = 0;
        for (const TRange& r : FRanges)
            n += static_cast<long long>(r.Last) - r.First + 1;
        return n;
    }
    void Clear() { FRanges.clear(); }

    void Add(int First, int Last) {
        if (First > Last) return;
        std::vector<TRange> out;
        out.reserve(FRanges.size() + 1);
        TRange n{First, Last};
        bool placed = false;
        for (const TRange& r : FRanges) {
            if (r.Last + 1 < n.First) {
                out.push_back(r);
            } else if (n.Last + 1 < r.First) {
                if (!placed) out.push_back(n), placed = true;
                out.push_back(r);
            } else {
                n.First = std::min(n.First, r.First);
                n.Last = std::max(n.Last, r.Last);
            }
        }
        if (!placed) out.push_back(n);
        FRanges.swap(out);
    }

    void Remove(int First, int Last) {
        if (First > Last) return;
        std::vector<TRange> out;
        out.reserve(FRanges.size() + 1);
        for (const TRange& r : FRanges) {
            if (r.Last < First || r.First > Last) {
                out.push_back(r);
                continue;
            }
            if (r.First < First) out.push_back({r.First, First - 1});
            if (r.Last > Last) out.push_back({Last + 1, r.Last});
        }
        FRanges.swap(out);
    }

    // A row inserted at I: rows from I on move down by one; the new row is not in the set.
    void InsertAt(int I) {
        std::vector<TRange> out;
        out.reserve(FRanges.size() + 1);
        for (const TRange& r : FRanges) {
            if (r.Last < I)
                out.push_back(r);
            else if (r.First >= I)
                out.push_back({r.First + 1, r.Last + 1});
            else {
                out.push_back({r.First, I - 1});
                out.push_back({I + 1, r.Last + 1});
            }
        }
        FRanges.swap(out);
    }

    // Row I deleted: it leaves the set and the rows after it move up by one.
    void DeleteAt(int I) {
        Remove(I, I);
        std::vector<TRange> out;
        out.reserve(FRanges.size());
        for (const TRange& r : FRanges) {
            TRange s = r.First > I ? TRange{r.First - 1, r.Last - 1} : r;
            if (!out.empty() && out.back().Last + 1 >= s.First)
                out.back().Last = std::max(out.back().Last, s.Last);
            else
                out.push_back(s);
        }
        FRanges.swap(out);
    }

    // Drops every index from Count on.
    void Truncate(int Count) { Remove(Count, 0x7FFFFFFF - 1); }

    // The first index after Start in the set, -1 when none.
    int Next(int Start) const {
        for (const TRange& r : FRanges)
            if (r.Last > Start) return std::max(r.First, Start + 1);
        return -1;
    }

private:
    std::vector<TRange> FRanges;
};
