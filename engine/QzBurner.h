#pragma once
// The burner library bound two ways: free functions over a table of their own (drive list and
// disc checks) and TQzBurner, one burn job's binding whose library callback becomes an event.
#include "engine/MediaLibs.h"
#include "media/burn/QzBurn.h"
#include "rtl/Events.h"
#include "rtl/Object.h"

#include <cstdint>
#include <string>

namespace engine {

// The free functions' table and TQzBurner's table.
TMediaLibraryTable& QzBurnFunctionTable();
TMediaLibraryTable& QzBurnerTable();

// Loads the free functions' table once (silently); true when loaded. The free functions below
// load it on first use themselves.
bool QzBurnLoadLibrary();
void QzBurnFreeLibrary();

// Each returns the library's result (0 = success), 1 when the entry is missing or the
// library is not loaded.
int32_t QzBurnEjectStr(TMediaLibraryTable& Table, const std::string& Drive);
int32_t QzBurnEraseStr(TMediaLibraryTable& Table, const std::string& Drive);
int32_t QzBurnGetDeviceInformationStr(TMediaLibraryTable& Table, const std::string& Drive,
                                      TQzBurnDeviceInfo& Info);
int32_t QzBurnGetDiscInformationStr(TMediaLibraryTable& Table, const std::string& Drive,
                                    TQzBurnDiscInfo& Info);
int32_t QzBurnGetDiscSpaceStr(TMediaLibraryTable& Table, const std::string& Drive, TQzBurnDiscSpace& Space);
int32_t QzBurnFromTreeToDiscStr(TMediaLibraryTable& Table, const std::string& Folder,
                                const std::string& Drive, const std::string& Label, TQzBurnCallback Callback,
                                void* User);
int32_t QzBurnFromTreeToImageStr(TMediaLibraryTable& Table, const std::string& Folder,
                                 const std::string& Image, const std::string& Label, TQzBurnCallback Callback,
                                 void* User);

// The same over the free functions' table, with terminated texts.
int32_t QzBurnEject(const char* Drive);
int32_t QzBurnErase(const char* Drive);
int32_t QzBurnGetDeviceInformation(const char* Drive, TQzBurnDeviceInfo& Info);
int32_t QzBurnGetDiscInformation(const char* Drive, TQzBurnDiscInfo& Info);
int32_t QzBurnGetDiscSpace(const char* Drive, TQzBurnDiscSpace& Space);
int32_t QzBurnFromTreeToDisc(const char* Folder, const char* Drive, const char* Label,
                             TQzBurnCallback Callback, void* User);
int32_t QzBurnFromTreeToImage(const char* Folder, const char* Image, const char* Label,
                              TQzBurnCallback Callback, void* User);

class TQzBurner;
// (Sender, Message, Param1, Param2) -> the value handed back to the library.
using TQzBurnerCallbackEvent = TEvent<int32_t(TObject* Sender, int32_t Message, void* Param1, void* Param2)>;

class TQzBurner : public TObject {
public:
    // Keeps the event and loads the library into the burner table (a load failure raises).
    explicit TQzBurner(TQzBurnerCallbackEvent Callback = nullptr);

    int32_t Erase(const std::string& Drive);
    int32_t BurnTreeToDisc(const std::string& Folder, const std::string& Drive, const std::string& Label);
    int32_t BurnTreeToImage(const std::string& Folder, const std::string& ImageFile,
                            const std::string& Label);

    // Calls OnCallback with this burner as sender; 0 when it is not assigned.
    virtual int32_t DoCallback(int32_t Message, void* Param1, void* Param2);

    TQzBurnerCallbackEvent OnCallback;
};

} // namespace engine
