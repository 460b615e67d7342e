#pragma once

// The module's class factory: a list of class descriptions with their creation functions.

#include "FObject.h"
#include "IPluginFactory.h"

#include <vector>

namespace Steinberg
{

class CPluginFactory : public FObject, public IPluginFactory3
{
public:
  // Makes a new instance with one reference, or returns null. main thread.
  using CreateFunction = FUnknown* (*)(void* context);

  // main thread: the count starts at 1, the creator's reference.
  explicit CPluginFactory(const PFactoryInfo& info);
  // Clears gPluginFactory when this is the current factory.
  ~CPluginFactory() override;

  // main thread: false when info or createFunc is null.
  bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
  // main thread
  bool isClassRegistered(const TUID cid) const;

  // IPluginFactory (main thread)
  tresult getFactoryInfo(PFactoryInfo* info) override;
  int32 countClasses() override;
  tresult getClassInfo(int32 index, PClassInfo* info) override;
  // Finds the class whose identifier matches all 16 bytes, creates an instance, asks it for
  // iid and drops the creation reference, so an instance that does not answer is destroyed.
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
  // IPluginFactory2 (main thread)
  tresult getClassInfo2(int32 index, PClassInfo2* info) override;
  // IPluginFactory3 (main thread)
  tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  // Keeps the context with a reference until it is replaced or the factory goes.
  tresult setHostContext(FUnknown* context) override;

  // any thread
  tresult queryInterface(const TUID iid, void** obj) override;
  REFCOUNT_METHODS(FObject)

  // main thread: the context given by setHostContext, or null.
  FUnknown* getHostContext() const { return hostContext; }

private:
  struct ClassEntry
  {
    PClassInfo2 info;
    CreateFunction create;
    void* context;
  };
  const ClassEntry* find(int32 index) const;

  PFactoryInfo factoryInfo;
  std::vector<ClassEntry> classes;
  FUnknown* hostContext = nullptr;
};

// The module's current factory, null while none exists. Set by the module's GetPluginFactory.
extern IPluginFactory* gPluginFactory;

} // namespace Steinberg
