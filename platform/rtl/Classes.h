#pragma once
// The component model in one include: type information, persistent objects, components,
// lists, string lists, collections, streams and form streams.
#include "Collection.h"
#include "Component.h"
#include "Filer.h"
#include "FormLoading.h"
#include "Lists.h"
#include "Persistent.h"
#include "Reader.h"
#include "Streams.h"
#include "StringList.h"
#include "TypInfo.h"
#include "Writer.h"
