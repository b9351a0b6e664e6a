#pragma once
// Facts about the running application: its version, the data folder, network reachability and quitting.
// Version and reachability are settings (the app or a test sets them); the data folder defaults to
// $XDG_DATA_HOME/zentrik, else $HOME/.local/share/zentrik, and is created on first use.
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    Application() = delete;

    // The client's version string; "2.4.3" unless set.
    static std::string Version();
    static void SetVersion(std::string version);

    // The folder for the app's own files (preferences, caches); created when first asked for.
    static std::string PersistentDataPath();
    // Overrides the folder; an empty path goes back to the default.
    static void SetPersistentDataPath(std::string path);

    // ReachableViaLocalAreaNetwork unless set.
    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Asks the running engine (if any) to quit; IsQuitting is true from then on.
    static void Quit();
    // True once Quit was called, or when the running engine has been asked to quit.
    static bool IsQuitting();

    static std::string Platform() { return "Linux"; }
};

}  // namespace engine
