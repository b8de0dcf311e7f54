#pragma once
// Whether a folder's disk can take a given amount more, asked without writing any data: the
// reason behind a write that failed (a tool's own report rarely says the disk is full).
#include <cstdint>
#include <string>

// 0 when Bytes more fit in Folder; otherwise the error a write would meet: ENOSPC (or EDQUOT)
// for a full disk or quota, EFBIG for a file larger than the disk or the process may have.
int RoomFor(const std::string& Folder, int64_t Bytes);

// The reason in plain words, naming the folder and the space needed ("" for 0).
std::string NoRoomText(int Error, const std::string& Folder, int64_t Bytes);
