/*
 * Generates the demo's sound files as plain tones under a given root directory, music below
 * Data/Musics and jingles below Data/Sounds. One lambda does the writing with a shared 11025 rate,
 * while the loops around it choose name, length and pitch. The mission tracks take their names
 * from the same two functions that other code can call, so file and reference agree.
 */
#include "tools/MusicFiles.h"

#include <filesystem>

#include "tools/WavFiles.h"

namespace fixtures {

std::string DemoAlertMusic(const std::string& missionId) { return missionId + "_alert"; }
std::string DemoFightMusic(const std::string& missionId) { return missionId + "_fight"; }

// Returns true once the whole set is written. On an exception it puts the message in the error
// string, returns false and leaves the files written up to then in place.
bool WriteDemoMusicFiles(const std::string& root, std::string& error)
{
    const std::filesystem::path musics = std::filesystem::path(root) / "Data/Musics";
    const std::filesystem::path sounds = std::filesystem::path(root) / "Data/Sounds";
    WavFormat format;
    format.rate = 11025;
    // Loops of a few seconds: each end asks for the next choice, which the demo should hear.
    auto tone = [&](const std::filesystem::path& path, double seconds, double hertz) {
        // The length is cut to a whole number: 1.5 seconds at 11025 gives 16537.
        WriteToneWav(path.string(), uint32_t(format.rate * seconds), format, hertz, 6000);
    };
    try {
        tone(musics / "menu.wav", 4.0, 262.0);
        tone(musics / "SlowMotion.wav", 3.0, 147.0);
        double pitch = 294.0;
        // The pitch climbs by 11 Hz over both sides, from 294 for GREENMafia01 to 349 for
        // GREENPolice03. An intro plays at one and a half times its loop's pitch, 441 for the
        // first.
        for (const char* side : {"Mafia", "Police"})
            for (const char* number : {"01", "02", "03"}) {
                const std::string quiet = std::string("GREEN") + side + number;
                tone(musics / (quiet + ".wav"), 3.0, pitch);
                tone(musics / (quiet + " Intro.wav"), 1.5, pitch * 1.5);
                pitch += 11.0;
            }
        for (const char* mission : {"MA", "ML", "PB", "PA"}) {
            tone(musics / (DemoAlertMusic(mission) + ".wav"), 3.0, 392.0);
            tone(musics / (DemoFightMusic(mission) + ".wav"), 3.0, 523.0);
        }
        const char* const jingles[18] = {"jingle_Mission_Won.wav",
                                         "jingle_Mission_Lost_Mafia.wav",
                                         "jingle_Mission_Lost_Police.wav",
                                         "jingle_PC_Skill_Increase.wav",
                                         "jingle_PC_Jailed.wav",
                                         "jingle_Slowmotion_Start.wav",
                                         "jingle_Slowmotion_Abort.wav",
                                         "jingle_Slowmotion_End.wav",
                                         "jingle_Switch_Upstairs.wav",
                                         "jingle_Switch_Downstairs.wav",
                                         "jingle_Recruit.wav",
                                         "jingle_Criminal_increase.wav",
                                         "jingle_Criminal_decrease.wav",
                                         "jingle_Conquered_Sportsclub.wav",
                                         "jingle_Conquered_Weaponery.wav",
                                         "jingle_Conquered_Speakeasy.wav",
                                         "jingle_Conquered_Tribunal.wav",
                                         "jingle_Conquered_Newspaper.wav"};
        // The bound must follow the array's size. Pitches run from 440 Hz for the first jingle to
        // 780 for the last.
        for (int i = 0; i < 18; ++i) tone(sounds / jingles[i], 0.5, 440.0 + 20.0 * i);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace fixtures
