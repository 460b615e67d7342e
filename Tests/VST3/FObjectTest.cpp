/*
 * Checks the reference counting and interface queries that objects inherit, and the smart pointer
 * that automates them. A probe with two interface bases serves as the object, and its flag tells
 * when it is destroyed. The rules tested are that a new object starts with one reference, a
 * successful query adds one, a failed query adds none, and the release that reaches zero deletes
 * the object.
 */
#include "IComponent.h"
#include "IPtr.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using testing_objects::Probe;

namespace
{

TEST(FObject, CountsReferencesAndDeletesAtZero)
{
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  EXPECT_EQ(probe->getRefCount(), 1u);
  EXPECT_EQ(probe->addRef(), 2u);
  // Both interface bases must lead to the same counter, whichever pointer the call goes through.
  EXPECT_EQ(static_cast<Vst::IContextMenuTarget*>(probe)->addRef(), 3u);
  EXPECT_EQ(static_cast<IPluginBase*>(probe)->release(), 2u);
  EXPECT_EQ(probe->release(), 1u);
  EXPECT_FALSE(destroyed);
  // The probe no longer exists after this call; only the flag may be read.
  EXPECT_EQ(probe->release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(FObject, QueryInterfaceAnswersWithOneMoreReference)
{
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  void* obj = nullptr;
  ASSERT_EQ(probe->queryInterface(Vst::IContextMenuTarget::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<Vst::IContextMenuTarget*>(probe));
  EXPECT_EQ(probe->getRefCount(), 2u);
  // Gives back the reference the query added, so that the next release is the last.
  static_cast<Vst::IContextMenuTarget*>(obj)->release();
  EXPECT_EQ(probe->release(), 0u);
  EXPECT_TRUE(destroyed);
}

// Every interface of an object answers FUnknown with one and the same pointer: that pointer
// is the object's identity.
TEST(FObject, FUnknownIsTheSameFromEveryInterface)
{
  IPtr<Probe> probe = IPtr<Probe>::adopt(new Probe());
  void* fromBase = nullptr;
  void* fromTarget = nullptr;
  ASSERT_EQ(static_cast<IPluginBase*>(probe.get())->queryInterface(FUnknown::iid, &fromBase),
            kResultOk);
  ASSERT_EQ(static_cast<Vst::IContextMenuTarget*>(probe.get())
                ->queryInterface(FUnknown::iid, &fromTarget),
            kResultOk);
  EXPECT_EQ(fromBase, fromTarget);
  // One adopted reference and one from each of the two queries.
  EXPECT_EQ(probe->getRefCount(), 3u);
  static_cast<FUnknown*>(fromBase)->release();
  static_cast<FUnknown*>(fromTarget)->release();
  EXPECT_EQ(probe->getRefCount(), 1u);
}

TEST(FObject, UnknownInterfaceAnswersNoInterfaceWithNull)
{
  IPtr<Probe> probe = IPtr<Probe>::adopt(new Probe());
  void* obj = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(probe->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // A failed query must not leave a reference behind.
  EXPECT_EQ(probe->getRefCount(), 1u);
  // Without a place for the answer the call is refused rather than writing through null.
  EXPECT_EQ(probe->queryInterface(Vst::IComponent::iid, nullptr), kInvalidArgument);
}

TEST(IPtr, BalancesItsReferences)
{
  bool destroyed = false;
  {
    auto probe = IPtr<Probe>::adopt(new Probe(&destroyed));
    {
      // Copying adds a reference, and queryAs below takes over the one its query adds: 1, 2, then
      // 3.
      IPtr<Probe> copy = probe;
      EXPECT_EQ(probe->getRefCount(), 2u);
      auto base = queryAs<IPluginBase>(static_cast<IPluginBase*>(probe.get()));
      ASSERT_TRUE(base);
      EXPECT_EQ(probe->getRefCount(), 3u);
      // A failed query gives an empty pointer and leaves the count alone.
      EXPECT_FALSE(queryAs<Vst::IComponent>(static_cast<IPluginBase*>(probe.get())));
    }
    // The inner block has returned both extra references.
    EXPECT_EQ(probe->getRefCount(), 1u);
  }
  EXPECT_TRUE(destroyed);
}

} // namespace
