#pragma once
// What form loading shares across readers: the global loading group, the lookup of global
// components (forms), references waiting for a component that is not loaded yet, and the
// global component name space.
#include <string>
#include <string_view>
#include <vector>

#include "Component.h"
#include "SyncObjs.h"

// A group of forms loaded together: Loaded runs for all of them at the end, so references
// between them can be resolved first.
void BeginGlobalLoading();
// Calls Loaded on every component read since BeginGlobalLoading, in reading order.
void NotifyGlobalLoading();
void EndGlobalLoading();
// The current group's list of read components, nullptr outside a group.
std::vector<TComponent*>* GlobalLoaded();

// The form layer registers a lookup of global components by name (its forms).
using TFindGlobalComponent = TComponent* (*)(std::string_view Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnRegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(std::string_view Name);

// A component by a path of names separated by "." or "->" below Root; the step "Owner"
// stands for Root itself; a first step that Root does not own is looked up globally.
TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath);

// A reference waiting for a component of another root: Instance.Prop gets the component
// Name below the global component RootName once that is loaded.
void AddGlobalFixup(TPersistent* Instance, TComponent* InstanceRoot, const TPropInfo* Prop,
                    const std::string& RootName, const std::string& Name);
// Resolves every waiting reference whose root can now be found.
void GlobalFixupReferences();
// Drops waiting references made by InstanceRoot's objects (all of them when RootName is
// empty, else only those waiting for RootName).
void RemoveFixupReferences(TComponent* InstanceRoot, std::string_view RootName);
// Drops waiting references set on Instance.
void RemoveFixups(TPersistent* Instance);
size_t PendingFixupCount();

// The global component name space: held for writing while a root is read (re-entrant for
// the writer, so a reader of form files may take it around the binary reader's own hold).
TMultiReadExclusiveWriteSynchronizer& GlobalNameSpace();
