// The host-side objects of the harness, on their own.

#include "Harness/ComponentHandler.h"
#include "Harness/HostApplication.h"
#include "Harness/ParameterChanges.h"
#include "IAudioProcessor.h"
#include "IComponent.h"
#include "IPtr.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Adds points out of order, at a repeated offset and beyond the capacity, and checks the index
// reported for each.
TEST(ParamValueQueue, KeepsPointsInOffsetOrderUpToItsCapacity)
{
  harness::ParamValueQueue queue(3);
  queue.reset(5);
  // Neither a valid index nor the -1 of a failure, so a call that leaves it untouched is noticed.
  int32 index = -2;
  struct Case
  {
    int32 offset;
    double value;
    tresult result;
    int32 index;
  };
  // Offset 2 goes in front of 10. The second 10 overwrites the first, now at index 1, without
  // using a new place. 5 then lands between them, and 7 would be a fourth point in a queue of
  // three.
  const Case cases[] = {{10, 0.1, kResultOk, 0},
                        {2, 0.2, kResultOk, 0},
                        {10, 0.3, kResultOk, 1},
                        {5, 0.4, kResultOk, 1},
                        {7, 0.5, kResultFalse, -1}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(queue.addPoint(c.offset, c.value, index), c.result) << c.offset;
    EXPECT_EQ(index, c.index) << c.offset;
  }
  EXPECT_EQ(queue.getParameterId(), 5u);
  ASSERT_EQ(queue.getPointCount(), 3);
  // Offset 10 carries 0.3, the later of its two values.
  const std::vector<std::pair<int32, double>> expected = {{2, 0.2}, {5, 0.4}, {10, 0.3}};
  for (int32 i = 0; i < 3; ++i)
  {
    int32 offset = 0;
    ParamValue value = 0;
    ASSERT_EQ(queue.getPoint(i, offset, value), kResultOk);
    EXPECT_EQ(std::make_pair(offset, value), expected[static_cast<size_t>(i)]);
  }
  int32 offset = 0;
  ParamValue value = 0;
  // One past the end and one before the start are both refused.
  EXPECT_EQ(queue.getPoint(3, offset, value), kResultFalse);
  EXPECT_EQ(queue.getPoint(-1, offset, value), kResultFalse);
}

TEST(ParameterChanges, GivesOneQueuePerParameterUntilFull)
{
  // Room for two parameters, so the third one below is turned away.
  harness::ParameterChanges changes(2, 4);
  int32 index = -2;
  IParamValueQueue* first = changes.addParameterData(7, index);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(index, 0);
  // Asking again for a known parameter gives its existing queue and index.
  EXPECT_EQ(changes.addParameterData(7, index), first);
  EXPECT_EQ(index, 0);
  ASSERT_NE(changes.addParameterData(8, index), nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(changes.addParameterData(9, index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(changes.getParameterCount(), 2);
  EXPECT_EQ(changes.getParameterData(2), nullptr);

  EXPECT_TRUE(changes.add(8, 0, 0.25));
  // Goes into the queue that parameter 8 already has, at a later offset, so it becomes the last
  // value.
  EXPECT_TRUE(changes.add(8, 16, 0.75));
  ParamValue last = 0;
  ASSERT_TRUE(changes.lastValue(8, last));
  EXPECT_EQ(last, 0.75);
  EXPECT_FALSE(changes.lastValue(7, last)); // a queue without points
  // Parameter 9 has no queue, and both are taken.
  EXPECT_FALSE(changes.add(9, 0, 1.0));

  changes.clear();
  EXPECT_EQ(changes.getParameterCount(), 0);
  // Clearing forgets the parameter ids as well as the points.
  EXPECT_EQ(changes.find(8), nullptr);
}

TEST(ComponentHandler, OffersContextMenusOnlyWhenAsked)
{
  for (bool offer : {false, true})
  {
    auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(offer));
    // Goes through queryInterface, as a plug-in would, rather than relying on the C++ type.
    auto asHandler = queryAs<IComponentHandler>(static_cast<IComponentHandler*>(handler.get()));
    ASSERT_TRUE(asHandler);
    EXPECT_TRUE(queryAs<IComponentHandler2>(asHandler.get()));
    // IComponentHandler3 is the interface that creates context menus, so it must be answered only
    // when they are offered.
    EXPECT_EQ(static_cast<bool>(queryAs<IComponentHandler3>(asHandler.get())), offer);
  }
}

TEST(ComponentHandler, ContextMenuKeepsTheItemsAndRunsTheirTargets)
{
  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(true));
  const ParamID id = 4;
  // The menu comes with a reference the test owns and releases at the end.
  IContextMenu* menu = handler->createContextMenu(nullptr, &id);
  ASSERT_NE(menu, nullptr);
  auto* target = new testing_objects::Probe();
  IContextMenu::Item item;
  item.tag = 12;
  ASSERT_EQ(menu->addItem(item, target), kResultOk);
  // The menu keeps its own reference to the target as long as the item is in it.
  EXPECT_EQ(target->getRefCount(), 2u);
  EXPECT_EQ(menu->getItemCount(), 1);
  EXPECT_EQ(menu->popup(30, 40), kResultOk);

  harness::ContextMenu* recorded = handler->lastContextMenu();
  // Converted to the interface first, so that both sides compare the same kind of pointer.
  ASSERT_EQ(static_cast<IContextMenu*>(recorded), menu);
  EXPECT_EQ(recorded->popupCount(), 1);
  EXPECT_EQ(recorded->lastPopupX(), 30);
  EXPECT_EQ(recorded->lastPopupY(), 40);
  // Plays the user's choice: the item with this tag passes it on to its target, which records it.
  ASSERT_EQ(recorded->execute(12), kResultOk);
  EXPECT_EQ(target->lastTag, 12);
  // No item carries tag 13.
  EXPECT_EQ(recorded->execute(13), kResultFalse);

  using Kind = harness::HandlerCall::Kind;
  // Only the creation of the menu is logged by the handler, with parameter id 4; showing the menu
  // and running an item are not.
  const std::vector<harness::HandlerCall> expected = {{Kind::CreateContextMenu, 4, 0.0, 0, true}};
  EXPECT_EQ(handler->calls(), expected);

  // Removing the item returns the menu's reference, which leaves the test's own.
  ASSERT_EQ(menu->removeItem(item, target), kResultOk);
  EXPECT_EQ(target->getRefCount(), 1u);
  menu->release();
  target->release();
}

TEST(ComponentHandler, CountsCallsBeyondItsCapacity)
{
  // Keeps at most two calls. Of the five edits, two are stored and three are only counted as
  // dropped.
  auto handler = IPtr<harness::ComponentHandler>::adopt(new harness::ComponentHandler(false, 2));
  for (ParamID id = 0; id < 5; ++id)
    handler->performEdit(id, 0.5);
  EXPECT_EQ(handler->calls().size(), 2u);
  EXPECT_EQ(handler->droppedCalls(), 3u);
  handler->clear();
  EXPECT_TRUE(handler->calls().empty());
}

TEST(HostApplication, AnswersItsNameAndTheInterfacesItUses)
{
  auto host = IPtr<harness::HostApplication>::adopt(new harness::HostApplication());
  String128 name;
  ASSERT_EQ(host->getName(name), kResultOk);
  EXPECT_EQ(std::u16string(name), u"Tovrel Harness");
  // A String128 holds 128 units with its terminator, so a name of 200 is cut to 127.
  host->setName(std::u16string(200, u'n'));
  ASSERT_EQ(host->getName(name), kResultOk);
  EXPECT_EQ(std::u16string(name), std::u16string(127, u'n'));

  auto support = queryAs<IPlugInterfaceSupport>(static_cast<IHostApplication*>(host.get()));
  ASSERT_TRUE(support);
  EXPECT_EQ(support->isPlugInterfaceSupported(IAudioProcessor::iid), kResultTrue);
  // Lets a test play a host without this interface; the change shows through the pointer obtained
  // before it.
  host->setSupported(IAudioProcessor::iid, false);
  EXPECT_EQ(support->isPlugInterfaceSupported(IAudioProcessor::iid), kResultFalse);
  EXPECT_EQ(support->isPlugInterfaceSupported(IComponentHandler::iid), kResultFalse);

  void* obj = reinterpret_cast<void*>(0x1);
  TUID cid{};
  TUID iid{};
  // The host creates nothing for this id and must still set the output to null.
  EXPECT_EQ(host->createInstance(cid, iid, &obj), kResultFalse);
  EXPECT_EQ(obj, nullptr);
}

} // namespace
