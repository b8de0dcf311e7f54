#include <gtest/gtest.h>

#include "rtl/Events.h"
#include "rtl/Object.h"

namespace {
struct Listener : TObject {
    int Calls = 0;
    TObject* Last = nullptr;
    void OnA(TObject* s) {
        ++Calls;
        Last = s;
    }
    void OnB(TObject*) { Calls += 10; }
};
} // namespace

TEST(Events, ComparableByObjectAndCode) {
    Listener a, b;
    TNotifyEvent e1 = MakeEvent<&Listener::OnA>(&a);
    TNotifyEvent e2 = MakeEvent<&Listener::OnA>(&a);
    TNotifyEvent e3 = MakeEvent<&Listener::OnA>(&b);
    TNotifyEvent e4 = MakeEvent<&Listener::OnB>(&a);
    EXPECT_EQ(e1, e2);
    EXPECT_FALSE(e1 == e3);
    EXPECT_FALSE(e1 == e4);
    EXPECT_TRUE(TNotifyEvent() == nullptr);
    e1(&b);
    EXPECT_EQ(a.Calls, 1);
    EXPECT_EQ(a.Last, &b);
}

TEST(Events, UntypedPairChecksSignature) {
    Listener a;
    TMethod m = MakeEvent<&Listener::OnA>(&a).Method();
    EXPECT_TRUE(TNotifyEvent(m).Assigned());
    EXPECT_FALSE((TEvent<void(int)>(m)).Assigned());
}
