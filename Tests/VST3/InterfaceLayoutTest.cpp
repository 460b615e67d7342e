// The binary facts a host relies on that the compiler cannot check by itself: identifier bytes
// and the vtable slot of every method. (Struct sizes and offsets are checked by static_assert
// next to each struct; including every header here compiles all of them.)

#include "FUnknown.h"
#include "IAttributeList.h"
#include "IAudioProcessor.h"
#include "IBStream.h"
#include "IComponent.h"
#include "IComponentHandler.h"
#include "IConnectionPoint.h"
#include "IContextMenu.h"
#include "IEditController.h"
#include "IEventList.h"
#include "IHostApplication.h"
#include "IInfoListener.h"
#include "IMessage.h"
#include "IMidiMapping.h"
#include "IParameterChanges.h"
#include "IPlugInterfaceSupport.h"
#include "IPlugView.h"
#include "IPluginBase.h"
#include "IPluginFactory.h"
#include "IRunLoop.h"
#include "IUnitInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// One row for both identifier tests: the identifier an interface header defines, next to the four
// 32-bit words it has to spell. An interface that gets its own identifier needs a row here, and a
// row in the vtable table further down for its methods.
struct IidCase
{
  // Used in failure messages, so that a mismatch inside the loops can be traced to its interface.
  const char* name;
  // Points at the bytes the header defines. The tests read 16 of them, so the array behind it must
  // hold at least that many; no terminator is looked for, and zero bytes are ordinary content, as
  // FUnknown shows.
  const char8* iid;
  // Kept as numbers rather than bytes, so the table itself says nothing about byte order. The
  // order is applied in one place, where the first test builds the expected bytes.
  uint32 words[4];
};

// Words as the facts of the interface give them.
const IidCase iidCases[] = {
    {"FUnknown", FUnknown::iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
    {"IPluginBase", IPluginBase::iid, {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625}},
    {"IPluginFactory", IPluginFactory::iid, {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F}},
    {"IPluginFactory2", IPluginFactory2::iid, {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB}},
    {"IPluginFactory3", IPluginFactory3::iid, {0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931}},
    {"IComponent", IComponent::iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
    {"IAudioProcessor", IAudioProcessor::iid, {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D}},
    {"IProcessContextRequirements",
     IProcessContextRequirements::iid,
     {0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0}},
    {"IEditController", IEditController::iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
    {"IEditController2", IEditController2::iid, {0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038}},
    {"IUnitInfo", IUnitInfo::iid, {0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1}},
    {"IMidiMapping", IMidiMapping::iid, {0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5}},
    {"IInfoListener",
     ChannelContext::IInfoListener::iid,
     {0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0}},
    {"IConnectionPoint", IConnectionPoint::iid, {0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1}},
    {"IBStream", IBStream::iid, {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B}},
    {"ISizeableStream", ISizeableStream::iid, {0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F}},
    {"IComponentHandler", IComponentHandler::iid, {0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6}},
    {"IComponentHandler2",
     IComponentHandler2::iid,
     {0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC}},
    {"IComponentHandler3",
     IComponentHandler3::iid,
     {0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB}},
    {"IContextMenu", IContextMenu::iid, {0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D}},
    {"IContextMenuTarget",
     IContextMenuTarget::iid,
     {0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D}},
    {"IHostApplication", IHostApplication::iid, {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5}},
    {"IAttributeList", IAttributeList::iid, {0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4}},
    {"IMessage", IMessage::iid, {0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613}},
    {"IPlugView", IPlugView::iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
    {"IPlugFrame", IPlugFrame::iid, {0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3}},
    {"IPlugViewContentScaleSupport",
     IPlugViewContentScaleSupport::iid,
     {0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F}},
    {"IRunLoop", Linux::IRunLoop::iid, {0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389}},
    {"IEventHandler", Linux::IEventHandler::iid, {0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983}},
    {"ITimerHandler", Linux::ITimerHandler::iid, {0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9}},
    {"IParameterChanges", IParameterChanges::iid, {0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D}},
    {"IParamValueQueue", IParamValueQueue::iid, {0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA}},
    {"IEventList", IEventList::iid, {0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44}},
    {"IPlugInterfaceSupport",
     IPlugInterfaceSupport::iid,
     {0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA}},
};

// Builds the 16 expected bytes from the words with shifts and compares them with the bytes in the
// header. Shifts give the same result on little-endian and big-endian machines, while copying the
// words from memory would not. For IPluginBase the first word 0x22888DDB must appear as 22 88 8D
// DB; a header that stored it as a little-endian number would hold DB 8D 88 22 and fail.
TEST(InterfaceLayout, IdentifiersHoldEachWordMostSignificantByteFirst)
{
  for (const auto& c : iidCases)
  {
    std::array<uint8, 16> expected{};
    // w picks the word and b the byte within it, counted from the top. For IPluginBase with w = 1
    // and b = 2, 0x156E45AE is shifted right by 8 to 0x00156E45, and the cast keeps the lowest
    // byte, 0x45, for index 6.
    for (int w = 0; w < 4; ++w)
      for (int b = 0; b < 4; ++b)
        expected[static_cast<size_t>(w * 4 + b)] = static_cast<uint8>(c.words[w] >> (24 - 8 * b));
    // Copied into the same array type as the expected bytes, so that the comparison is by value
    // over all 16 elements. Comparing the pointers would compare addresses.
    std::array<uint8, 16> actual{};
    std::memcpy(actual.data(), c.iid, 16);
    // An EXPECT rather than an ASSERT lets the loop go on, so one run reports each interface whose
    // bytes differ.
    EXPECT_EQ(actual, expected) << c.name;
  }
}

// An object tells interfaces apart by these bytes alone when it is queried. If two interfaces
// shared an identifier, a query for one could be answered with a pointer to the other, and calls
// through it would land in the wrong vtable.
TEST(InterfaceLayout, IdentifiersAreDistinct)
{
  // Rows are told apart by address, so a row is skipped against itself but not against a second
  // row with the same content. An interface entered twice therefore fails here.
  for (const auto& a : iidCases)
    for (const auto& b : iidCases)
      if (&a != &b)
      {
        // Both orders of a pair are visited, so one clash is reported twice, with the names
        // swapped.
        EXPECT_FALSE(iidEqual(a.iid, b.iid)) << a.name << " and " << b.name;
      }
}

// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 + the byte offset
// of its vtable slot.
template <class C, class R, class... A>
size_t slotOf(R (C::*method)(A...))
{
  // Mirrors the two machine words that make up a member function pointer under this ABI. The order
  // of the two fields matters, because the bytes are copied over them unchanged.
  struct
  {
    // For a virtual function this is the odd number described above; for an ordinary one it is the
    // address of the code.
    std::uintptr_t ptr;
    // The adjustment to the object pointer. It is copied so that the sizes agree, but the slot
    // number does not depend on it.
    std::ptrdiff_t adj;
  } repr;
  // Stops the build on a platform whose member function pointers have another size, where the
  // fields would be filled with something else and the slot numbers would mean nothing.
  static_assert(sizeof(method) == sizeof(repr));
  // The language has no cast from a member function pointer to integers, and reading it through a
  // pointer to another type would be undefined behaviour. Copying the bytes is the defined way to
  // look inside.
  std::memcpy(&repr, &method, sizeof(repr));
  // Slot offsets are multiples of the pointer size, so adding 1 leaves a remainder of exactly 1.
  // This has to be an EXPECT: an ASSERT returns without a value, which a function that returns
  // size_t cannot do.
  EXPECT_EQ(repr.ptr % sizeof(void*), 1u) << "not a virtual function";
  // With 8-byte pointers the third slot is at offset 16 and is stored as 17, so (17 - 1) / 8 gives
  // slot 2, which is where FUnknown::release belongs.
  return (repr.ptr - 1) / sizeof(void*);
}

// Pairs the expected start of an interface's own methods with the slots measured for them.
// Inherited methods are left out of the row and show up only as the offset in firstSlot.
struct VtableCase
{
  const char* name;
  // Counts everything below the interface, not just its direct parent. It is 3 for an interface
  // directly on FUnknown, 5 for one on IPluginBase (3 + 2), 7 for IPluginFactory2 (3 + 4) and 8
  // for IPluginFactory3 (7 + 1).
  size_t firstSlot;          // the base's method count
  // These are measured values; the expectation lies in the order in which they are listed. Sorting
  // the entries, for instance by name, would break the test.
  std::vector<size_t> slots; // in the order of the facts
};

// A host built elsewhere calls a method by its slot number, not by its name. Swapping two
// declarations, or putting a new one between them, still compiles on both sides but makes such a
// host call the wrong function. The test catches this by requiring each interface's listed methods
// to fill consecutive slots from firstSlot on.
TEST(InterfaceLayout, MethodsSitInTheirVtableSlots)
{
  // Filling the table already calls slotOf, so a method that is no longer virtual is reported
  // here, before the first slot is compared. Only listed methods are checked: one added at the end
  // of an interface needs an entry in its row too.
  const VtableCase cases[] = {
      {"FUnknown",
       0,
       {slotOf(&FUnknown::queryInterface), slotOf(&FUnknown::addRef), slotOf(&FUnknown::release)}},
      {"IPluginBase", 3, {slotOf(&IPluginBase::initialize), slotOf(&IPluginBase::terminate)}},
      {"IPluginFactory",
       3,
       {slotOf(&IPluginFactory::getFactoryInfo), slotOf(&IPluginFactory::countClasses),
        slotOf(&IPluginFactory::getClassInfo), slotOf(&IPluginFactory::createInstance)}},
      {"IPluginFactory2", 7, {slotOf(&IPluginFactory2::getClassInfo2)}},
      {"IPluginFactory3",
       8,
       {slotOf(&IPluginFactory3::getClassInfoUnicode), slotOf(&IPluginFactory3::setHostContext)}},
      {"IComponent",
       5,
       {slotOf(&IComponent::getControllerClassId), slotOf(&IComponent::setIoMode),
        slotOf(&IComponent::getBusCount), slotOf(&IComponent::getBusInfo),
        slotOf(&IComponent::getRoutingInfo), slotOf(&IComponent::activateBus),
        slotOf(&IComponent::setActive), slotOf(&IComponent::setState),
        slotOf(&IComponent::getState)}},
      {"IAudioProcessor",
       3,
       {slotOf(&IAudioProcessor::setBusArrangements), slotOf(&IAudioProcessor::getBusArrangement),
        slotOf(&IAudioProcessor::canProcessSampleSize), slotOf(&IAudioProcessor::getLatencySamples),
        slotOf(&IAudioProcessor::setupProcessing), slotOf(&IAudioProcessor::setProcessing),
        slotOf(&IAudioProcessor::process), slotOf(&IAudioProcessor::getTailSamples)}},
      {"IProcessContextRequirements",
       3,
       {slotOf(&IProcessContextRequirements::getProcessContextRequirements)}},
      {"IEditController",
       5,
       {slotOf(&IEditController::setComponentState), slotOf(&IEditController::setState),
        slotOf(&IEditController::getState), slotOf(&IEditController::getParameterCount),
        slotOf(&IEditController::getParameterInfo), slotOf(&IEditController::getParamStringByValue),
        slotOf(&IEditController::getParamValueByString),
        slotOf(&IEditController::normalizedParamToPlain),
        slotOf(&IEditController::plainParamToNormalized),
        slotOf(&IEditController::getParamNormalized), slotOf(&IEditController::setParamNormalized),
        slotOf(&IEditController::setComponentHandler), slotOf(&IEditController::createView)}},
      {"IEditController2",
       3,
       {slotOf(&IEditController2::setKnobMode), slotOf(&IEditController2::openHelp),
        slotOf(&IEditController2::openAboutBox)}},
      {"IUnitInfo",
       3,
       {slotOf(&IUnitInfo::getUnitCount), slotOf(&IUnitInfo::getUnitInfo),
        slotOf(&IUnitInfo::getProgramListCount), slotOf(&IUnitInfo::getProgramListInfo),
        slotOf(&IUnitInfo::getProgramName), slotOf(&IUnitInfo::getProgramInfo),
        slotOf(&IUnitInfo::hasProgramPitchNames), slotOf(&IUnitInfo::getProgramPitchName),
        slotOf(&IUnitInfo::getSelectedUnit), slotOf(&IUnitInfo::selectUnit),
        slotOf(&IUnitInfo::getUnitByBus), slotOf(&IUnitInfo::setUnitProgramData)}},
      {"IMidiMapping", 3, {slotOf(&IMidiMapping::getMidiControllerAssignment)}},
      {"IInfoListener", 3, {slotOf(&ChannelContext::IInfoListener::setChannelContextInfos)}},
      {"IConnectionPoint",
       3,
       {slotOf(&IConnectionPoint::connect), slotOf(&IConnectionPoint::disconnect),
        slotOf(&IConnectionPoint::notify)}},
      {"IBStream",
       3,
       {slotOf(&IBStream::read), slotOf(&IBStream::write), slotOf(&IBStream::seek),
        slotOf(&IBStream::tell)}},
      {"ISizeableStream",
       3,
       {slotOf(&ISizeableStream::getStreamSize), slotOf(&ISizeableStream::setStreamSize)}},
      {"IComponentHandler",
       3,
       {slotOf(&IComponentHandler::beginEdit), slotOf(&IComponentHandler::performEdit),
        slotOf(&IComponentHandler::endEdit), slotOf(&IComponentHandler::restartComponent)}},
      {"IComponentHandler2",
       3,
       {slotOf(&IComponentHandler2::setDirty), slotOf(&IComponentHandler2::requestOpenEditor),
        slotOf(&IComponentHandler2::startGroupEdit), slotOf(&IComponentHandler2::finishGroupEdit)}},
      {"IComponentHandler3", 3, {slotOf(&IComponentHandler3::createContextMenu)}},
      {"IContextMenu",
       3,
       {slotOf(&IContextMenu::getItemCount), slotOf(&IContextMenu::getItem),
        slotOf(&IContextMenu::addItem), slotOf(&IContextMenu::removeItem),
        slotOf(&IContextMenu::popup)}},
      {"IContextMenuTarget", 3, {slotOf(&IContextMenuTarget::executeMenuItem)}},
      {"IHostApplication",
       3,
       {slotOf(&IHostApplication::getName), slotOf(&IHostApplication::createInstance)}},
      {"IAttributeList",
       3,
       {slotOf(&IAttributeList::setInt), slotOf(&IAttributeList::getInt),
        slotOf(&IAttributeList::setFloat), slotOf(&IAttributeList::getFloat),
        slotOf(&IAttributeList::setString), slotOf(&IAttributeList::getString),
        slotOf(&IAttributeList::setBinary), slotOf(&IAttributeList::getBinary)}},
      {"IMessage",
       3,
       {slotOf(&IMessage::getMessageID), slotOf(&IMessage::setMessageID),
        slotOf(&IMessage::getAttributes)}},
      {"IPlugView",
       3,
       {slotOf(&IPlugView::isPlatformTypeSupported), slotOf(&IPlugView::attached),
        slotOf(&IPlugView::removed), slotOf(&IPlugView::onWheel), slotOf(&IPlugView::onKeyDown),
        slotOf(&IPlugView::onKeyUp), slotOf(&IPlugView::getSize), slotOf(&IPlugView::onSize),
        slotOf(&IPlugView::onFocus), slotOf(&IPlugView::setFrame), slotOf(&IPlugView::canResize),
        slotOf(&IPlugView::checkSizeConstraint)}},
      {"IPlugFrame", 3, {slotOf(&IPlugFrame::resizeView)}},
      {"IPlugViewContentScaleSupport",
       3,
       {slotOf(&IPlugViewContentScaleSupport::setContentScaleFactor)}},
      {"IRunLoop",
       3,
       {slotOf(&Linux::IRunLoop::registerEventHandler),
        slotOf(&Linux::IRunLoop::unregisterEventHandler), slotOf(&Linux::IRunLoop::registerTimer),
        slotOf(&Linux::IRunLoop::unregisterTimer)}},
      {"IEventHandler", 3, {slotOf(&Linux::IEventHandler::onFDIsSet)}},
      {"ITimerHandler", 3, {slotOf(&Linux::ITimerHandler::onTimer)}},
      {"IParameterChanges",
       3,
       {slotOf(&IParameterChanges::getParameterCount), slotOf(&IParameterChanges::getParameterData),
        slotOf(&IParameterChanges::addParameterData)}},
      {"IParamValueQueue",
       3,
       {slotOf(&IParamValueQueue::getParameterId), slotOf(&IParamValueQueue::getPointCount),
        slotOf(&IParamValueQueue::getPoint), slotOf(&IParamValueQueue::addPoint)}},
      {"IEventList",
       3,
       {slotOf(&IEventList::getEventCount), slotOf(&IEventList::getEvent),
        slotOf(&IEventList::addEvent)}},
      {"IPlugInterfaceSupport", 3, {slotOf(&IPlugInterfaceSupport::isPlugInterfaceSupported)}},
  };
  // Entry i must sit at firstSlot + i. For IComponent, getBusCount is entry 2, so it must be in
  // slot 5 + 2 = 7. One method inserted in the middle of an interface pushes all later ones back,
  // so the first failing index shows where the order broke.
  for (const auto& c : cases)
    for (size_t i = 0; i < c.slots.size(); ++i)
      EXPECT_EQ(c.slots[i], c.firstSlot + i) << c.name << " method " << i;
}

// Inherited methods keep the slots of their base, so a derived interface extends the base's
// vtable instead of reordering it.
TEST(InterfaceLayout, DerivedInterfacesStartWithTheirBase)
{
  // FUnknown fills slots 0 to 2, so the first method of IPluginBase is in slot 3 and the second in
  // slot 4, also when they are named through an interface derived from it.
  EXPECT_EQ(slotOf(&IComponent::initialize), 3u);
  EXPECT_EQ(slotOf(&IEditController::terminate), 4u);
  // The fourth and last method of IPluginFactory: 3 + 3 = 6.
  EXPECT_EQ(slotOf(&IPluginFactory3::createInstance), 6u);
  // IPluginFactory2 goes on directly after that, which leaves slot 8 as the first one for
  // IPluginFactory3's own methods.
  EXPECT_EQ(slotOf(&IPluginFactory3::getClassInfo2), 7u);
}

} // namespace
