/*
 * Exercises component ownership, sibling names, removal notices and property access by name. Owned
 * components are created with new and freed by their owner.
 */
#include "platform/rtl/TComponent.h"

#include <gtest/gtest.h>

namespace {

class Watcher : public TComponent {
public:
    using TComponent::TComponent;
    // Holds the last component announced as removed. It may already be freed, so it is only
    // compared, never dereferenced.
    TComponent* removed = nullptr;
protected:
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove) removed = c;
    }
};

TEST(Component, OwnerKeepsCreationOrderAndFreesOwned) {
    auto* owner = new TComponent;
    auto* a = new TComponent(owner);
    a->SetName("Alfa");
    auto* b = new TComponent(owner);
    b->SetName("Beta");
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->ComponentAt(0), a);
    EXPECT_EQ(owner->FindComponent("BETA"), b);
    EXPECT_EQ(owner->FindComponent("gamma"), nullptr);
    // Deleting an owned component directly must also take it off the owner's list, or the owner
    // would free it a second time.
    delete a;
    EXPECT_EQ(owner->ComponentCount(), 1);
    Watcher w;
    // The watcher has no ownership tie to b, so it has to register to hear of its removal.
    w.FreeNotification(b);
    delete owner;  // frees b
    EXPECT_EQ(w.removed, b);
}

TEST(Component, DuplicateNameAmongSiblingsIsRefused) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    a->SetName("Uno");
    auto* b = new TComponent(&owner);
    EXPECT_THROW(b->SetName("UNO"), EComponentError);
    // A refused name leaves the old one in place, here none.
    EXPECT_TRUE(b->Name().isEmpty());
}

TEST(Component, PublishedPropertiesByNameIgnoreCase) {
    TComponent c;
    EXPECT_TRUE(c.SetPropValue("tag", 7));
    EXPECT_EQ(c.Tag(), 7);
    EXPECT_EQ(c.GetPropValue("TAG").toInt(), 7);
    EXPECT_FALSE(c.SetPropValue("Caption", "x"));
    EXPECT_FALSE(c.GetPropValue("Caption").isValid());
    EXPECT_EQ(c.ClassName(), "TComponent");
}

}  // namespace
