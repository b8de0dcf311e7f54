#pragma once
// libdvdread reports damaged IFOs on stderr unless it is given a logger: every reader of the
// disc opens it through here so the messages stay silent.
#include <dvdread/dvd_reader.h>

#include <string>

namespace media::dvd {

dvd_reader_t* OpenQuietReader(const std::string& root);

} // namespace media::dvd
