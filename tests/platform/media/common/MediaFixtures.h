#pragma once
// Small media files made by the ffmpeg program (testsrc pictures, sine sound), generated once
// into a folder of the build tree and shared by every media, engine, batch, player and DVD
// test. Each file is written under a temporary name and renamed, so tests running side by
// side never see half a file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace media::test {

enum class TFixture {
    Mp4,           // 320x240, 25 fps, 2 s, H.264 + AAC 44.1 kHz stereo
    Avi,           // 320x240, 25 fps, 2 s, MPEG-4 + MP3
    Mkv,           // 320x240, 25 fps, 2 s, H.264 + Vorbis
    Wav,           // 2 s, 44.1 kHz stereo, 16 bits
    Mp3,           // 2 s, 44.1 kHz stereo
    VideoOnly,     // 320x240, 25 fps, 2 s, H.264, no sound
    AudioOnly,     // 2 s AAC in an M4A file
    Long,          // 640x480, 25 fps, 6 s, H.264 + AAC (for size estimates)
    RedPng,        // 64x32 red picture
    SubtitledMkv,  // 320x240, 25 fps, 2 s, H.264, one text subtitle stream "HELLO SUBTITLE WORLD"
    RawH264,       // 320x240, 25 fps, 1 s, a bare H.264 stream: no container, so no known length
    Swf,           // 320x240, 25 fps, 1 s, Flash video + MP3 in a Flash movie
    NineSecondMkv, // 320x240, 25 fps, 9 s, H.264 + Vorbis (cut short by tests)
    TenSecondMp4,  // 320x240, 25 fps, 10 s, H.264 + AAC, the index before the data
};

struct TFixtureSpec {
    TFixture Kind;
    const char* Name;
    std::vector<std::string> Args; // ffmpeg arguments between the inputs and the output
};

inline const std::vector<TFixtureSpec>& FixtureSpecs() {
    static const std::vector<TFixtureSpec> specs = {
        {TFixture::Mp4,
         "av.mp4",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}},
        {TFixture::Avi,
         "av.avi",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "mpeg4", "-c:a",
          "libmp3lame", "-shortest"}},
        {TFixture::Mkv,
         "av.mkv",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-shortest"}},
        {TFixture::Wav,
         "sound.wav",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:a",
          "pcm_s16le"}},
        {TFixture::Mp3,
         "sound.mp3",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:a",
          "libmp3lame"}},
        {TFixture::VideoOnly,
         "video.mp4",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p"}},
        {TFixture::AudioOnly,
         "sound.m4a",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:a", "aac"}},
        {TFixture::Long,
         "long.mp4",
         {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=25:duration=6", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=6", "-ac", "2", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}},
        {TFixture::RedPng, "red.png", {"-f", "lavfi", "-i", "color=c=red:size=64x32", "-frames:v", "1"}},
        {TFixture::RawH264,
         "raw.h264",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p", "-f", "h264"}},
        {TFixture::NineSecondMkv,
         "nine-seconds.mkv",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=9", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=9", "-ac", "2", "-c:v", "libx264", "-preset",
          "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "libvorbis", "-shortest"}},
        {TFixture::TenSecondMp4,
         "ten-seconds-indexed-first.mp4",
         {"-f",        "lavfi",     "-i",        "testsrc=size=320x240:rate=25:duration=10",
          "-f",        "lavfi",     "-i",        "sine=frequency=440:sample_rate=44100:duration=10",
          "-ac",       "2",         "-c:v",      "libx264",
          "-preset",   "ultrafast", "-pix_fmt",  "yuv420p",
          "-c:a",      "aac",       "-shortest", "-movflags",
          "+faststart"}},
        {TFixture::Swf,
         "av.swf",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "flv1", "-c:a", "libmp3lame",
          "-shortest"}},
        {TFixture::SubtitledMkv,
         "subtitled.mkv",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-i", "{dir}/subtitle.srt", "-map",
          "0:v", "-map", "1:s", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:s",
          "srt"}},
    };
    return specs;
}

// Runs a program by argument vector (no shell); true when it exits with 0.
inline bool RunProgram(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::vector<char*> a;
        for (const auto& s : argv)
            a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        if (FILE* devnull = std::fopen("/dev/null", "w")) {
            dup2(fileno(devnull), 1);
            dup2(fileno(devnull), 2);
        }
        execvp(a[0], a.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folder holding the generated files (inside the build tree, beside the program folder).
inline std::string FixtureFolder() {
#ifdef VC_PROGRAM_DIR
    std::string dir = std::string(VC_PROGRAM_DIR) + "/../media-fixtures";
#else
    std::string dir = "/tmp/vc-media-fixtures";
#endif
    mkdir(dir.c_str(), 0755);
    return dir;
}

inline bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The file <name> of the fixture folder, made once by the ffmpeg program with the arguments
// given (between its options and the output); empty when ffmpeg could not make it.
inline std::string GeneratedFile(const std::string& name, const std::vector<std::string>& args) {
    std::string path = FixtureFolder() + "/" + name;
    if (FileExists(path)) return path;
    std::string ext = path.substr(path.rfind('.'));
    std::string temp = path + "." + std::to_string(getpid()) + ".tmp" + ext;
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(temp);
    if (!RunProgram(argv) || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return {};
    }
    return path;
}

// A source for a run the test acts during: ten minutes of pictures at 25 a second, so no machine
// converts it before the test's input reaches the program. Its task ends when the test, done acting, cuts a
// copy of it short under the task (CutShort): the task fails, and the run goes on to its end.
inline std::string HeldClip() {
    return GeneratedFile("held-320x240-600s-25.mp4",
                         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=600", "-c:v", "libx264",
                          "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}
inline void CutShort(const std::string& Source) {
    std::filesystem::resize_file(Source, 0);
}

// The path of a fixture, generated on first use; empty when ffmpeg could not make it.
inline std::string FixturePath(TFixture kind) {
    for (const auto& spec : FixtureSpecs()) {
        if (spec.Kind != kind) continue;
        std::vector<std::string> args;
        for (std::string a : spec.Args) {
            if (a.rfind("{dir}/", 0) == 0) {
                a = FixtureFolder() + a.substr(5);
                if (!FileExists(a)) { // the one input that is not generated by ffmpeg itself
                    std::string tmp = a + "." + std::to_string(getpid());
                    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
                        std::fputs("1\n00:00:00,000 --> 00:00:05,000\nHELLO SUBTITLE WORLD\n", f);
                        std::fclose(f);
                        std::rename(tmp.c_str(), a.c_str());
                    }
                }
            }
            args.push_back(a);
        }
        return GeneratedFile(spec.Name, args);
    }
    return {};
}

// A 640x360 black clip with a white box in its top-left corner as stored, tagged with a display
// matrix to be shown turned ("90", "180", "270"); empty when ffmpeg could not make it.
inline std::string TurnedClip(const std::string& rotateTag) {
    std::string flat = GeneratedFile(
        "boxed-640x360.mp4",
        {"-f", "lavfi", "-i",
         "color=black:size=640x360:rate=25:duration=1,drawbox=x=0:y=0:w=160:h=90:color=white:t=fill", "-c:v",
         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    if (flat.empty()) return {};
    // The tag becomes the matrix only on a stream copy.
    return GeneratedFile("turned-" + rotateTag + ".mp4",
                         {"-i", flat, "-c", "copy", "-metadata:s:v", "rotate=" + rotateTag});
}

// A fresh empty folder for one test's outputs.
inline std::string MakeTempFolder(const char* tag) {
    std::string templ = std::string("/tmp/vc-") + tag + "-XXXXXX";
    char* p = mkdtemp(templ.data());
    return p ? std::string(p) : std::string();
}

inline void RemoveFolder(const std::string& dir) {
    if (dir.rfind("/tmp/vc-", 0) != 0) return; // only folders these helpers made
    RunProgram({"rm", "-rf", "--", dir});
}

} // namespace media::test
