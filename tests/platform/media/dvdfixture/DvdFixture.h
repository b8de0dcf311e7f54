#pragma once
// A small DVD made at test time: MPEG-2 titles written by the ffmpeg program, authored with
// dvdauthor into a VIDEO_TS folder, once per test program, in a temporary folder that is
// removed at exit. The image of it is made by the burner library on first request.
#include <string>
#include <vector>

namespace dvdtest {

// A box of white shown by sub-picture stream 0, on the 720 x 576 canvas.
struct TAuthoredSubPicture {
    double Start = 0, End = 0; // seconds; End below 0: no end of its own
    int X = 0, Y = 0, W = 0, H = 0;
};

struct TAuthoredTitle {
    int TitleSet = 0;                             // 1-based
    int SetTitle = 0;                             // 1-based inside the set
    double Seconds = 0;                           // length written
    std::vector<double> Chapters;                 // chapter starts, seconds
    std::vector<std::string> Audio;               // languages of the audio tracks, in order
    bool AC3 = false;                             // else MPEG audio
    std::vector<std::string> Subtitles;           // languages of the subtitle streams, in order
    std::vector<TAuthoredSubPicture> SubPictures; // of stream 0
};

struct TDvdFixture {
    bool Ok = false;
    std::string Error;
    std::string Root;                   // the disc folder (holds VIDEO_TS)
    std::string VideoTs;                // Root + "/VIDEO_TS"
    std::vector<TAuthoredTitle> Titles; // disc order
    int TitleSets = 0;
};

// Built on first call; later calls return the same fixture.
const TDvdFixture& DvdFixture();
// An ISO image of the fixture made through QzBurn.so's folder-to-image call; empty on failure.
const std::string& DvdFixtureImage();

// A fresh folder inside the per-program temporary folder.
std::string NewTempFolder(const std::string& hint);
std::string ProgramDir();

// Runs a program by argument vector (no shell); returns its exit code, -1 when it did not run.
// Its standard output and error go to outputFile when one is given, else are dropped.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = {});
// The same with standard input read from inputFile and standard output written to stdoutFile.
int RunProgramPiped(const std::vector<std::string>& argv, const std::string& inputFile,
                    const std::string& stdoutFile, const std::string& logFile);

std::string ReadFileText(const std::string& path);
bool CopyFile(const std::string& from, const std::string& to);
bool CopyTree(const std::string& from, const std::string& to);

} // namespace dvdtest
