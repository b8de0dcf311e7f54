#pragma once
// INI access and the configuration record. Every call reads or writes the file through the
// profile calls: nothing is cached, so a value written anywhere is seen by the next read.
//
// Stored forms: Booleans "0"/"1" (any non-zero integer reads as True); integers in decimal,
// read also as "$1F" or "0x1F"; floats and date-times in a form that reads back the same
// under any locale ("." as decimal point; "yyyy-mm-dd hh:nn:ss", the time left out at
// midnight), read in that form or in the user's locale (LC_NUMERIC, LC_TIME). Failed writes raise Exception
// "Unable to write to %s" with the file name. Reads never fail: they give the default.
#include <string>
#include <vector>

#include "rtl/Types.h"

class TStrings;

namespace IniText {
inline constexpr const char* UnableToWrite = "Unable to write to %s";
}

// Buffers of the profile reads, in UTF-16 units: longer values come back cut.
inline constexpr size_t IniAnsiBufferSize = 2048;
inline constexpr size_t IniWideBufferSize = 4096;
inline constexpr size_t IniSectionBufferSize = 16384;

bool IniReadBool(const std::string& file, const std::string& section, const std::string& ident, bool def);
int32_t IniReadInteger(const std::string& file, const std::string& section, const std::string& ident,
                       int32_t def);
double IniReadFloat(const std::string& file, const std::string& section, const std::string& ident,
                    double def);
TDateTime IniReadDateTime(const std::string& file, const std::string& section, const std::string& ident,
                          TDateTime def);
std::string IniReadAnsiString(const std::string& file, const std::string& section, const std::string& ident,
                              const std::string& def);
std::string IniReadStringA(const std::string& file, const std::string& section, const std::string& ident,
                           const std::string& def);
std::string IniReadString(const std::string& file, const std::string& section, const std::string& ident,
                          const std::string& def);

void IniWriteBool(const std::string& file, const std::string& section, const std::string& ident, bool value);
void IniWriteInteger(const std::string& file, const std::string& section, const std::string& ident,
                     int32_t value);
void IniWriteFloat(const std::string& file, const std::string& section, const std::string& ident,
                   double value);
void IniWriteDateTime(const std::string& file, const std::string& section, const std::string& ident,
                      TDateTime value);
void IniWriteAnsiString(const std::string& file, const std::string& section, const std::string& ident,
                        const std::string& value);
void IniWriteStringA(const std::string& file, const std::string& section, const std::string& ident,
                     const std::string& value);
void IniWriteString(const std::string& file, const std::string& section, const std::string& ident,
                    const std::string& value);

bool IniValueExists(const std::string& file, const std::string& section, const std::string& ident);
// Clears List, then adds the key names of Section in file order.
void IniReadSection(const std::string& file, const std::string& section, TStrings* list);
void IniReadSectionA(const std::string& file, const std::string& section, TStrings* list);
void IniFlush(const std::string& file);

// The forms in which floats and date-times are stored and read back.
std::string IniFloatToText(double value);
bool IniTextToFloat(const std::string& text, double& value);
std::string IniDateTimeToText(TDateTime value);
bool IniTextToDateTime(const std::string& text, TDateTime& value);

// A file name and a section, forwarding to the functions above.
struct TConfig {
    std::string FileName; // empty: Flush does nothing
    std::string Section;  // used by the accessors that take no section

    void Init(const std::string& fileName, const std::string& section);
    void Flush() const;

    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def) const;
    TDateTime ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const;
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) const;
    std::string ReadStringA(const std::string& section, const std::string& ident,
                            const std::string& def) const;
    std::string ReadWideString(const std::string& section, const std::string& ident,
                               const std::string& def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value) const;
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value) const;
    void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value) const;
    void WriteWideString(const std::string& section, const std::string& ident,
                         const std::string& value) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

    // With the record's own Section.
    double ReadFloat(const std::string& ident, double def) const;
    int32_t ReadSectionInteger(const std::string& ident, int32_t def) const;
    void WriteFloat(const std::string& ident, double value) const;
    void WriteSectionInteger(const std::string& ident, int32_t value) const;
};

// The program's configuration: its own file name with ".ini", in the program folder.
extern TConfig MainConfig;

// The file MainConfig opens: the program's file name with the extension ".ini", in the
// program folder.
std::string MainConfigFileName();
// Program start: MainConfig.Init(MainConfigFileName(), "").
void InitMainConfig();
// Program end: flushes MainConfig and releases it.
void FinalizeMainConfig();
