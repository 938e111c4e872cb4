// The video: frames and sound as the programs play them, handed to Debian's ffmpeg program.
// The program rather than FFmpeg's libraries: its command line has stayed put across releases
// while the libraries' interfaces change with each one, and one child process on a pipe keeps
// flxtool free of half a dozen development packages. It brings H.264 with AAC for .mp4 and VP9
// with Opus for .webm.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/authoring/exportshow.h"
#include "tools/devices/recordingdevice.h"
#include "tools/io/outputfile.h"
#include "tools/io/progress.h"
#include "tools/io/wavfile.h"

extern char** environ;

namespace floxa::tool {

namespace {

// Every clip at one rate that every clip rate reaches by the programs' own negotiation, so the
// track is what a device of that one rate would play.
constexpr std::uint32_t kTrackRate = 44100;

struct SoundTrack {
    std::vector<std::uint8_t> pcm;
    std::uint64_t handOverTick = kNoHandOver;
};

// The start clip once, the loop clip over and over for `loopSeconds` from the hand-over tick on,
// then the end clip: the window's life as the programs sound it. Without a start clip the
// programs are silent throughout.
SoundTrack MakeSoundTrack(const Show& show, std::span<const std::uint8_t> file, std::uint32_t loopSeconds) {
    RecordingDevice device({kTrackRate});
    SoundProgram program;
    SoundTrack track;
    track.handOverTick = HandOverTick(RunSoundProgram(show.header, file, device, program), FramePeriod(show));
    const auto played = [&](Clip clip) -> const std::vector<std::uint8_t>& {
        static const std::vector<std::uint8_t> none;
        return std::find(device.queued.begin(), device.queued.end(), clip) == device.queued.end() ? none
                                                                                                   : device.pcm[clip];
    };
    track.pcm = played(kStartClip);
    // Between the start clip's end and the tick that starts the loop the device is silent.
    if (track.handOverTick != kNoHandOver) {
        const std::uint64_t loopFrom = track.handOverTick * FramePeriod(show) * kTrackRate / 1000;
        if (loopFrom > track.pcm.size()) track.pcm.resize(loopFrom, 128);
    }
    const auto& loop = played(kLoopClip);
    const std::size_t loopBytes = std::size_t{loopSeconds} * kTrackRate;
    for (std::size_t i = 0; i < loopBytes; ++i) track.pcm.push_back(loop.empty() ? 128 : loop[i % loop.size()]);
    const auto& end = played(kEndClip);
    track.pcm.insert(track.pcm.end(), end.begin(), end.end());
    return track;
}

std::string LastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

// Runs ffmpeg with `args` (no shell: nothing in a path can change the command), feeding `feed`
// its standard input. false with the reason.
template <class Feed>
bool RunFfmpeg(const std::vector<std::string>& args, const std::string& log, Feed&& feed, std::string& error) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return error = "cannot start ffmpeg: " + std::string(std::strerror(errno)), false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A signal between the start and the noting of the child would leave it running: they are
    // held back until it is noted, and the child starts with the mask we had.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &before);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned == 0) StopChildOnSignal(child);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (spawned != 0) {
        close(pipeEnds[1]);
        error = spawned == ENOENT ? "needs the ffmpeg program, which is not installed (apt-get install ffmpeg)"
                                  : "cannot start ffmpeg: " + std::string(std::strerror(spawned));
        return false;
    }
    // A child that stops reading makes our writes fail rather than end us.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const bool fed = feed(pipeEnds[1]);
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    StopChildOnSignal(0);
    sigaction(SIGPIPE, &previous, nullptr);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && fed) return true;
    const std::string why = LastLine(log);
    error = "ffmpeg failed" + (why.empty() ? std::string() : ": " + why);
    return false;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteVideo(const ExportInput& input, const std::string& path, std::string& error) {
    const Show& show = input.show;
    // export's table has seen to the name's ending.
    const bool mp4 = !EndsWithIgnoringCase(path, ".webm");
    // ffmpeg takes no raw picture of (width + 128) x (height + 128) from INT_MAX / 8 on; said here
    // in our words rather than its own, after a sound track made for nothing.
    if ((std::uint64_t{show.width} + 128) * (show.height + 128) >= INT_MAX / 8) {
        return error = "frames of " + std::to_string(show.width) + " x " + std::to_string(show.height) +
                       " are larger than ffmpeg takes; give a smaller --scale",
               false;
    }

    // ffmpeg opens its outputs as it likes (following links, truncating): they go into a folder of
    // our own, which nobody else can put anything into, and the video is moved out once whole.
    TemporaryFolder folder(path);
    if (!folder.Make(error)) return false;
    const std::string video = mp4 ? "video.mp4" : "video.webm";
    const std::string temporary = folder.Name(video), audio = folder.Name("sound.wav"), log = folder.Name("ffmpeg.log");
    const SoundTrack sound = MakeSoundTrack(show, input.file, input.loopSeconds);
    const std::vector<std::uint8_t>& track = sound.pcm;
    std::vector<std::uint8_t> wav = WavHeader(kTrackRate, static_cast<std::uint32_t>(track.size()));
    wav.insert(wav.end(), track.begin(), track.end());
    if (track.size() % 2 != 0) wav.push_back(0);
    if (!WriteOutputFile(audio, wav, error)) return false;

    const std::uint32_t period = FramePeriod(show);
    const std::uint64_t trackMs = std::uint64_t{track.size()} * 1000 / kTrackRate;
    const std::uint64_t steps = std::max<std::uint64_t>(1, (trackMs + period - 1) / period);
    std::ostringstream seconds;
    seconds << double(track.size()) / kTrackRate;
    // H.264 and VP9 take whole 2 x 2 blocks of colour: an odd side gets one black line more. The
    // colours go through BT.601 in limited range and the streams say so: an untagged video leaves
    // the matrix to the player, and browsers take BT.709 for one 720 lines or taller.
    std::vector<std::string> args = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pixel_format", "rgb24",
        "-video_size", std::to_string(show.width) + "x" + std::to_string(show.height),
        "-framerate", "1000/" + std::to_string(period), "-i", "pipe:0",
        "-i", "file:" + audio,
        "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2,scale=out_color_matrix=bt601:out_range=tv,format=yuv420p",
        "-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-color_range", "tv",
        "-t", seconds.str(),
        "-c:v", mp4 ? "libx264" : "libvpx-vp9",
        "-crf", mp4 ? "18" : "24", "-b:v", "0",
        "-c:a", mp4 ? "aac" : "libopus", "-b:a", "96k",
        "-f", mp4 ? "mp4" : "webm", "file:" + temporary};
    // The index first, so that a browser can start playing before the whole file is there.
    if (mp4) args.insert(args.end() - 3, {"-movflags", "+faststart"});
    // Scaled rows go down the pipe about a megabyte at a time: a whole scaled frame in memory
    // would be 12 GB at scale 64, and ffmpeg refuses such a frame in any case.
    const std::size_t rowBytes = std::size_t{show.width} * 3;
    const std::uint32_t rowsAtOnce = static_cast<std::uint32_t>(std::clamp<std::size_t>((1u << 20) / rowBytes, 1, show.height));
    // Held until ffmpeg ends, which finishes encoding after the last frame went down the pipe.
    Progress progress("writing the video", steps);
    // Video frame n is what the window shows from tick n on: frame 0 of the store first.
    const AnimationClock clock = ShowClock(show, sound.handOverTick);
    const bool made = RunFfmpeg(args, log, [&](int fd) {
        std::vector<std::uint8_t> rgb(rowBytes * rowsAtOnce), row(show.width);
        for (std::uint64_t step = 0; step < steps; ++step) {
            progress.Show(step);
            const auto picture = ShownPicture(show, clock.FrameAfter(step));
            for (std::uint32_t y = 0; y < show.height;) {
                std::size_t filled = 0;
                for (std::uint32_t r = 0; r < rowsAtOnce && y < show.height; ++r, ++y) {
                    ScaledRow(show, picture, y, row);
                    for (const std::uint8_t index : row) {
                        const Rgb& c = show.colours[index];
                        rgb[filled++] = c.red;
                        rgb[filled++] = c.green;
                        rgb[filled++] = c.blue;
                    }
                }
                if (!WriteAll(fd, rgb.data(), filled)) return false;
            }
        }
        return true;
    }, error);
    return made && folder.Commit(video, error);
}

}  // namespace floxa::tool
