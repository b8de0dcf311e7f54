#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Lists.h"
#include "rtl/SysUtils.h"

namespace {
// Records each notification with what the list held at that moment.
class TRecordingList : public TList {
public:
    ~TRecordingList() override { Clear(); }
    std::vector<std::string> Log;

protected:
    void Notify(void* Ptr, TListNotification Action) override {
        static const char* names[] = {"added", "extracted", "deleted"};
        Log.push_back(std::string(names[Action]) + ":" + std::to_string(*static_cast<int*>(Ptr)) +
                      " in=" + (IndexOf(Ptr) >= 0 ? "yes" : "no") + " count=" + std::to_string(Count()));
    }
};

struct TTracked : TObject {
    TTracked(std::vector<int>& log, int id) : Log(log), Id(id) {}
    ~TTracked() override { Log.push_back(Id); }
    std::vector<int>& Log;
    int Id;
};
} // namespace

TEST(TListTest, NotifyRunsAfterTheItemLeftTheArray) {
    int a = 1, b = 2, c = 3;
    TRecordingList list;
    list.Add(&a);
    list.Add(&b);
    list.Insert(0, &c);
    list.Add(nullptr); // nil items are not notified
    list.Delete(3);
    list.Extract(&a);
    list.Remove(&c);
    list.Clear();
    std::vector<std::string> expected = {
        "added:1 in=yes count=1",    "added:2 in=yes count=2",   "added:3 in=yes count=3",
        "extracted:1 in=no count=2", "deleted:3 in=no count=1", "deleted:2 in=no count=0",
    };
    EXPECT_EQ(list.Log, expected);
}

TEST(TListTest, OperationsAndBounds) {
    int v[5] = {50, 10, 40, 20, 30};
    TList list;
    for (int& x : v) list.Add(&x);
    list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
    std::vector<int> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(*static_cast<int*>(list.Items(i)));
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 40, 50}));
    list.Move(0, 4);
    EXPECT_EQ(*static_cast<int*>(list.Last()), 10);
    list.Exchange(0, 1);
    EXPECT_EQ(*static_cast<int*>(list.First()), 30);
    EXPECT_EQ(list.IndexOf(&v[1]), 4);
    EXPECT_EQ(list.Remove(&list), -1);

    try {
        list.Items(5);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Insert(7, nullptr), EListError);
    EXPECT_THROW(list.SetCapacity(2), EListError);
}

TEST(TListTest, CapacityGrowsByTheFrameworkRule) {
    TList list;
    std::vector<int> caps;
    for (int i = 0; i < 95; ++i) {
        list.Add(nullptr);
        if (caps.empty() || caps.back() != list.Capacity()) caps.push_back(list.Capacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(TObjectListTest, OwnsObjectsFreesOnDeleteNotExtract) {
    std::vector<int> freed;
    {
        TObjectList list;
        auto* t1 = new TTracked(freed, 1);
        list.Add(t1);
        list.Add(new TTracked(freed, 2));
        list.Add(new TTracked(freed, 3));
        EXPECT_EQ(list.Extract(t1), t1);
        EXPECT_TRUE(freed.empty());
        delete t1;
        list.Delete(0); // frees 2
    }
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3}));

    freed.clear();
    TTracked keep(freed, 9);
    {
        TObjectList list(TObjectList::DoesNotOwn);
        list.Add(&keep);
    }
    EXPECT_TRUE(freed.empty());
}
