/*
 * Keeps the registered classes in a list that the host walks by index and creates from by
 * identifier. registerClass fills the list, the getClassInfo calls describe an entry in three
 * formats through the shared bounds check in find, and createInstance searches by cid instead. The
 * factory also holds one reference to the host's context until it is replaced or the factory is
 * destroyed.
 */
#include "CPluginFactory.h"

#include "UString.h"

#include <new>

namespace Steinberg
{

IPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
  // The guard leaves the global alone when it already points to another factory.
  if (gPluginFactory == static_cast<IPluginFactory*>(this))
    gPluginFactory = nullptr;
  if (hostContext)
    hostContext->release();
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc,
                                   void* context)
{
  if (!info || !createFunc)
    return false;
  // Duplicate identifiers are not refused: countClasses includes both entries, but createInstance
  // uses the first match, so the later one is never created.
  classes.push_back({*info, createFunc, context});
  return true;
}

bool CPluginFactory::isClassRegistered(const TUID cid) const
{
  for (const auto& entry : classes)
    if (iidEqual(entry.info.cid, cid))
      return true;
  return false;
}

// Valid indices run from 0 to countClasses() - 1; with two classes, 2 gives null. The pointer goes
// into the vector, so a later registerClass may invalidate it.
const CPluginFactory::ClassEntry* CPluginFactory::find(int32 index) const
{
  if (index < 0 || index >= static_cast<int32>(classes.size()))
    return nullptr;
  return &classes[static_cast<size_t>(index)];
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 CPluginFactory::countClasses()
{
  return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
  const ClassEntry* entry = find(index);
  if (!entry || !info)
    return kInvalidArgument;
  *info =
      PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
  return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
  const ClassEntry* entry = find(index);
  if (!entry || !info)
    return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  const ClassEntry* entry = find(index);
  if (!entry || !info)
    return kInvalidArgument;
  const PClassInfo2& src = entry->info;
  *info = PClassInfoW();
  std::memcpy(info->cid, src.cid, sizeof(TUID));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof(info->category));
  // The copy takes the whole array whether or not it holds a terminator, so the last byte is
  // forced to 0.
  info->category[sizeof(info->category) - 1] = 0;
  UString(info->name, PClassInfoW::kNameSize).fromAscii(src.name, sizeof(src.name));
  info->classFlags = src.classFlags;
  std::memcpy(info->subCategories, src.subCategories, sizeof(info->subCategories));
  info->subCategories[sizeof(info->subCategories) - 1] = 0;
  UString(info->vendor, PClassInfoW::kVendorSize).fromAscii(src.vendor, sizeof(src.vendor));
  UString(info->version, PClassInfoW::kVersionSize).fromAscii(src.version, sizeof(src.version));
  UString(info->sdkVersion, PClassInfoW::kVersionSize)
      .fromAscii(src.sdkVersion, sizeof(src.sdkVersion));
  return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid)
    return kInvalidArgument;
  for (const auto& entry : classes)
  {
    if (!iidEqual(entry.info.cid, cid))
      continue;
    // An exception must not cross into the host: a failed construction is an answer.
    FUnknown* instance = nullptr;
    try
    {
      instance = entry.create(entry.context);
    }
    catch (const std::bad_alloc&)
    {
      return kOutOfMemory;
    }
    catch (...)
    {
      return kInternalError;
    }
    if (!instance)
      return kOutOfMemory;
    const tresult result = instance->queryInterface(iid, obj);
    // For an FObject-based instance the count goes 1, 2, 1 when the query succeeds, leaving the
    // caller's reference, and 1, 0 when it fails.
    instance->release();
    if (result != kResultOk)
      *obj = nullptr;
    return result;
  }
  return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
  // Taking the new reference first matters when the same context is set again: releasing first
  // could drop its last reference.
  if (context)
    context->addRef();
  if (hostContext)
    hostContext->release();
  hostContext = context;
  return kResultOk;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (iid && answerInterfaces<IPluginFactory, IPluginFactory2, IPluginFactory3>(this, iid, obj))
    return kResultOk;
  return FObject::queryInterface(iid, obj);
}

} // namespace Steinberg
