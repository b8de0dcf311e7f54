#include "engine/QzBurner.h"

#include <type_traits>

namespace engine {

namespace {

enum TEntry : size_t {
    eGetImageVolumeName,
    eEject,
    eLoad,
    eGetDeviceInformation,
    eGetDiscInformation,
    eGetDVDVideoSize,
    eGetDeviceCapabilities,
    eGetDiscSpace,
    eErase,
    eFromTreeToImage,
    eFromTreeToDisc,
    eFromImageToDisc
};

constexpr int32_t Missing = 1;

std::vector<const char*> EntryNames() {
    return {"QzBurn_GetImageVolumeName",
            "QzBurn_Eject",
            "QzBurn_Load",
            "QzBurn_GetDeviceInformation",
            "QzBurn_GetDiscInformation",
            "QzBurn_GetDVDVideoSize",
            "QzBurn_GetDeviceCapabilities",
            "QzBurn_GetDiscSpace",
            "QzBurn_Erase",
            "QzBurn_FromTreeToImage",
            "QzBurn_FromTreeToDisc",
            "QzBurn_FromImageToDisc"};
}

// Every call takes its type from the library's declaration.
template <typename Fn> Fn Call(TMediaLibraryTable& t, TEntry e) {
    return t.Entry<Fn>(e);
}

int32_t DriveCall(TMediaLibraryTable& t, TEntry e, const std::string& drive) {
    static_assert(std::is_same_v<decltype(&QzBurn_Eject), decltype(&QzBurn_Erase)>);
    auto f = Call<decltype(&QzBurn_Eject)>(t, e);
    return f ? f(drive.c_str()) : Missing;
}

template <typename Fn, typename TRecord>
int32_t RecordCall(TMediaLibraryTable& t, TEntry e, const std::string& drive, TRecord* record) {
    auto f = Call<Fn>(t, e);
    return f ? f(drive.c_str(), record) : Missing;
}

int32_t TreeCall(TMediaLibraryTable& t, TEntry e, const std::string& a, const std::string& b,
                 const std::string& label, TQzBurnCallback cb, void* user) {
    static_assert(std::is_same_v<decltype(&QzBurn_FromTreeToImage), decltype(&QzBurn_FromTreeToDisc)>);
    auto f = Call<decltype(&QzBurn_FromTreeToImage)>(t, e);
    return f ? f(a.c_str(), b.c_str(), label.c_str(), cb, user) : Missing;
}

// The free functions' table, loaded (silently) on first use like every other library.
TMediaLibraryTable& FunctionTable() {
    QzBurnLoadLibrary();
    return QzBurnFunctionTable();
}

std::string Str(const char* s) {
    return s ? s : "";
}

void UnloadBurnerTable() {
    UnloadMediaLibrary(QzBurnerTable());
}

// The library's callback: the user data names the burner.
int32_t BurnerCallback(int32_t message, void* user, void* param1, void* param2) {
    auto* burner = static_cast<TQzBurner*>(user);
    return burner ? burner->DoCallback(message, param1, param2) : 0;
}

} // namespace

TMediaLibraryTable& QzBurnFunctionTable() {
    static TMediaLibraryTable table("QzBurn.so", EntryNames());
    return table;
}

TMediaLibraryTable& QzBurnerTable() {
    static TMediaLibraryTable table("QzBurn.so", EntryNames());
    return table;
}

bool QzBurnLoadLibrary() {
    TMediaLibraryTable& table = QzBurnFunctionTable();
    if (table.Handle.load()) return true;
    bool loaded = TryLoadMediaLibrary(table);
    if (loaded) RegisterMediaLibraryUnload(&QzBurnFreeLibrary);
    return loaded;
}

void QzBurnFreeLibrary() {
    UnloadMediaLibrary(QzBurnFunctionTable());
}

int32_t QzBurnEjectStr(TMediaLibraryTable& Table, const std::string& Drive) {
    return DriveCall(Table, eEject, Drive);
}

int32_t QzBurnEraseStr(TMediaLibraryTable& Table, const std::string& Drive) {
    return DriveCall(Table, eErase, Drive);
}

int32_t QzBurnGetDeviceInformationStr(TMediaLibraryTable& Table, const std::string& Drive,
                                      TQzBurnDeviceInfo& Info) {
    return RecordCall<decltype(&QzBurn_GetDeviceInformation)>(Table, eGetDeviceInformation, Drive, &Info);
}

int32_t QzBurnGetDiscInformationStr(TMediaLibraryTable& Table, const std::string& Drive,
                                    TQzBurnDiscInfo& Info) {
    return RecordCall<decltype(&QzBurn_GetDiscInformation)>(Table, eGetDiscInformation, Drive, &Info);
}

int32_t QzBurnGetDiscSpaceStr(TMediaLibraryTable& Table, const std::string& Drive, TQzBurnDiscSpace& Space) {
    return RecordCall<decltype(&QzBurn_GetDiscSpace)>(Table, eGetDiscSpace, Drive, &Space);
}

int32_t QzBurnFromTreeToDiscStr(TMediaLibraryTable& Table, const std::string& Folder,
                                const std::string& Drive, const std::string& Label, TQzBurnCallback Callback,
                                void* User) {
    return TreeCall(Table, eFromTreeToDisc, Folder, Drive, Label, Callback, User);
}

int32_t QzBurnFromTreeToImageStr(TMediaLibraryTable& Table, const std::string& Folder,
                                 const std::string& Image, const std::string& Label, TQzBurnCallback Callback,
                                 void* User) {
    return TreeCall(Table, eFromTreeToImage, Folder, Image, Label, Callback, User);
}

int32_t QzBurnEject(const char* Drive) {
    return QzBurnEjectStr(FunctionTable(), Str(Drive));
}
int32_t QzBurnErase(const char* Drive) {
    return QzBurnEraseStr(FunctionTable(), Str(Drive));
}
int32_t QzBurnGetDeviceInformation(const char* Drive, TQzBurnDeviceInfo& Info) {
    return QzBurnGetDeviceInformationStr(FunctionTable(), Str(Drive), Info);
}
int32_t QzBurnGetDiscInformation(const char* Drive, TQzBurnDiscInfo& Info) {
    return QzBurnGetDiscInformationStr(FunctionTable(), Str(Drive), Info);
}
int32_t QzBurnGetDiscSpace(const char* Drive, TQzBurnDiscSpace& Space) {
    return QzBurnGetDiscSpaceStr(FunctionTable(), Str(Drive), Space);
}
int32_t QzBurnFromTreeToDisc(const char* Folder, const char* Drive, const char* Label,
                             TQzBurnCallback Callback, void* User) {
    return QzBurnFromTreeToDiscStr(FunctionTable(), Str(Folder), Str(Drive), Str(Label), Callback, User);
}
int32_t QzBurnFromTreeToImage(const char* Folder, const char* Image, const char* Label,
                              TQzBurnCallback Callback, void* User) {
    return QzBurnFromTreeToImageStr(FunctionTable(), Str(Folder), Str(Image), Str(Label), Callback, User);
}

TQzBurner::TQzBurner(TQzBurnerCallbackEvent Callback) : OnCallback(Callback) {
    if (LoadMediaLibrary(QzBurnerTable())) RegisterMediaLibraryUnload(&UnloadBurnerTable);
}

int32_t TQzBurner::Erase(const std::string& Drive) {
    return QzBurnEraseStr(QzBurnerTable(), Drive);
}

int32_t TQzBurner::BurnTreeToDisc(const std::string& Folder, const std::string& Drive,
                                  const std::string& Label) {
    return QzBurnFromTreeToDiscStr(QzBurnerTable(), Folder, Drive, Label, &BurnerCallback, this);
}

int32_t TQzBurner::BurnTreeToImage(const std::string& Folder, const std::string& ImageFile,
                                   const std::string& Label) {
    return QzBurnFromTreeToImageStr(QzBurnerTable(), Folder, ImageFile, Label, &BurnerCallback, this);
}

int32_t TQzBurner::DoCallback(int32_t Message, void* Param1, void* Param2) {
    return OnCallback ? OnCallback(this, Message, Param1, Param2) : 0;
}

} // namespace engine
