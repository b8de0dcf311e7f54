#include <gtest/gtest.h>

#include "TestComponents.h"
#include "rtl/SysUtils.h"

namespace {
std::vector<std::string>* GFreed = nullptr;

class TTracked : public TComponent {
    VC_CLASS(TTracked, TComponent)
public:
    explicit TTracked(TComponent* AOwner) : TComponent(AOwner) {}
    ~TTracked() override {
        if (GFreed) GFreed->push_back(Name());
    }
};
VC_PUBLISH(TTracked) {}
} // namespace

TEST(ComponentTest, OwnerFreesInReverseOrderOfCreation) {
    std::vector<std::string> freed;
    GFreed = &freed;
    {
        auto* owner = new TTracked(nullptr);
        owner->SetName("Owner");
        for (const char* n : {"A", "B", "C"})
            (new TTracked(owner))->SetName(n);
        EXPECT_EQ(owner->ComponentCount(), 3);
        EXPECT_EQ(owner->Components(1)->Name(), "B");
        EXPECT_EQ(owner->FindComponent("b"), owner->Components(1));
        EXPECT_EQ(owner->FindComponent(""), nullptr);
        delete owner->FindComponent("B");
        EXPECT_EQ(owner->ComponentCount(), 2);
        delete owner;
    }
    GFreed = nullptr;
    EXPECT_EQ(freed, (std::vector<std::string>{"B", "Owner", "C", "A"}));
}

TEST(ComponentTest, NamesAreValidatedAndUnique) {
    TTestForm form(nullptr);
    auto* a = new TTestControl(&form);
    a->SetName("Button1");
    auto* b = new TTestControl(&form);
    try {
        b->SetName("BUTTON1");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
    }
    try {
        b->SetName("1abc");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "'1abc' is not a valid component name");
    }
    a->SetName("button1"); // a change of case of its own name is fine
    EXPECT_EQ(a->Name(), "button1");
}

TEST(ComponentTest, PublishedFieldFollowsTheComponent) {
    TTestForm form(nullptr);
    auto* b = new TTestButton(&form);
    EXPECT_EQ(form.Button1, nullptr);
    b->SetName("Button1");
    EXPECT_EQ(form.Button1, b);
    delete b;
    EXPECT_EQ(form.Button1, nullptr);
}

TEST(ComponentTest, FreeNotificationClearsReferences) {
    // Across owners through FreeNotification.
    auto* formA = new TTestForm(nullptr);
    auto* formB = new TTestForm(nullptr);
    auto* user = new TTestControl(formA);
    auto* target = new TTestControl(formB);
    user->SetBuddy(target);
    delete formB;
    EXPECT_EQ(user->FBuddy, nullptr);
    // Within one owner through the owner's notification.
    auto* t2 = new TTestControl(formA);
    user->SetBuddy(t2);
    delete t2;
    EXPECT_EQ(user->FBuddy, nullptr);
    // The referring side may go first.
    auto* formC = new TTestForm(nullptr);
    auto* t3 = new TTestControl(formC);
    user->SetBuddy(t3);
    delete formA;
    delete formC; // must not touch the freed user
}

TEST(ComponentTest, NamePathsAndAssign) {
    TTestForm form(nullptr);
    form.SetName("Form1");
    auto* c = new TTestControl(&form);
    c->SetName("List");
    auto* item = static_cast<TTestItem*>(c->FColumns->Add());
    EXPECT_EQ(c->FColumns->GetNamePath(), "List.Columns");
    EXPECT_EQ(item->GetNamePath(), "List.Columns[0]");
    TTestFont f;
    f.FName = "Mono";
    c->SetFont(&f);
    EXPECT_EQ(c->FFont->FName, "Mono");
    try {
        f.Assign(c->FItems);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TTestFont");
    }
}

namespace {
class TCountingCollection : public TOwnedCollection {
    VC_CLASS(TCountingCollection, TOwnedCollection)
public:
    TCountingCollection() : TOwnedCollection(nullptr, TTestItem::StaticClassInfo()) {}
    std::vector<std::string> Log;

protected:
    void Update(TCollectionItem* Item) override { Log.push_back(Item ? "item" : "all"); }
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        static const char* n[] = {"added", "extracting", "deleting"};
        Log.push_back(std::string(n[Action]) + ":" + std::to_string(Item->ID()));
    }
};
VC_PUBLISH(TCountingCollection) {}

class TOtherItem : public TCollectionItem {
    VC_CLASS(TOtherItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
};
VC_PUBLISH(TOtherItem) {}
} // namespace

TEST(CollectionTest, ItemsIdsUpdatesAndNotifications) {
    TCountingCollection c;
    c.BeginUpdate();
    auto* a = static_cast<TTestItem*>(c.Add());
    auto* b = static_cast<TTestItem*>(c.Add());
    c.EndUpdate();
    EXPECT_EQ(c.Log, (std::vector<std::string>{"added:0", "added:1", "all"}));
    c.Log.clear();
    auto* d = static_cast<TTestItem*>(c.Insert(0));
    EXPECT_EQ(d->ID(), 2);
    EXPECT_EQ(d->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(c.FindItemID(1), b);
    EXPECT_EQ(b->DisplayName(), "TTestItem");
    b->FCaption = "Width";
    EXPECT_EQ(b->DisplayName(), "Width");
    c.Delete(1);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Log,
              (std::vector<std::string>{"added:2", "all", "all", "deleting:0", "extracting:0", "all"}));
    EXPECT_THROW(c.Items(5), EListError);

    TCountingCollection copy;
    copy.Assign(&c);
    EXPECT_EQ(copy.Count(), 2);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}
