/*
 * Resolves the client's endpoint settings and hands them out through static accessors. Values are
 * layered: built-in defaults first, then the lines of a settings file, then environment variables,
 * each one checked by the same table-driven step before it replaces the value below it. The result
 * sits in one process-wide optional that the first accessor call fills. Settings given directly
 * can take its place, and clearing it makes the next access load again. Addresses that were not
 * set explicitly are derived from the REST address's origin at each call.
 */
#include "backend/ZentrikEnvironment.hpp"

#include <curl/curl.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/Application.hpp"
#include "engine/Log.hpp"

namespace zk {

namespace {

// An empty optional means nothing is loaded yet. There is no lock around it, so all access must
// stay on one thread.
std::optional<EndpointSettings>& Installed() {
    static std::optional<EndpointSettings> settings;
    return settings;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// A part the URL lacks and a failed lookup both come back as an empty string. The text is
// allocated by libcurl, so it is copied and then released with curl_free.
std::string Part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

// The lower-case scheme of an absolute URL with a host, or empty when it is not one.
std::string SchemeOf(const std::string& text, std::string* origin = nullptr) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) return {};
    // Only the schemes asked for below are accepted; curl must not guess one for a bare host.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return {};
    std::string scheme = Part(url.get(), CURLUPART_SCHEME);
    std::string host = Part(url.get(), CURLUPART_HOST);
    if (host.empty()) return {};
    if (origin) {
        std::string port = Part(url.get(), CURLUPART_PORT);
        *origin = scheme + "://" + host + (port.empty() ? "" : ":" + port);
    }
    return scheme;
}

std::string Trim(std::string_view text) {
    // The carriage return belongs in the set because getline leaves it at the end of each line of
    // a file with Windows line endings.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// This only logs. The earlier value survives because callers skip the assignment when they refuse.
void Refuse(std::string_view source, std::string_view key, const std::string& value, const char* why) {
    engine::Log::Error("[settings] " + std::string(source) + ": " + std::string(key) + " \"" + value +
                       "\" is refused (" + why + "); the earlier value stays");
}

// One setting: where it goes and what it must look like.
enum class Form { Url, Text, Port, Host };
// The member pointer lets one table serve both lookup by name and the walk over all fields in Use.
struct Key {
    std::string_view name;
    std::string EndpointSettings::*field;
    Form form;
    std::string_view schemes[2];  // Url: the accepted schemes
};

// Names are matched exactly, case included. The environment table in Load repeats them, so a
// renamed key must change in both places.
constexpr Key kKeys[] = {
    {"api", &EndpointSettings::api, Form::Url, {"http", "https"}},
    {"ws", &EndpointSettings::ws, Form::Url, {"ws", "wss"}},
    {"roomServiceVersion", &EndpointSettings::roomServiceVersion, Form::Text, {}},
    {"registerEventUrl", &EndpointSettings::registerEventUrl, Form::Url, {"http", "https"}},
    {"roomServicePort", &EndpointSettings::roomServicePort, Form::Port, {}},
    {"roomServiceFallback", &EndpointSettings::roomServiceFallback, Form::Host, {}},
    {"reconnectProbeUrl", &EndpointSettings::reconnectProbeUrl, Form::Url, {"http", "https"}},
};

constexpr unsigned kMaxPort = 65535;

std::optional<std::uint16_t> PortOf(std::string_view text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and in range: "5055" passes, "5055x" stops early, "70000"
    // exceeds the limit, and "0" is refused. A number too large for unsigned is reported through
    // the error code.
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > kMaxPort) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A host name or address: printable, no spaces, and nothing that would make it a URL or add a port.
bool IsHost(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f || c == '/' || c == '@' || c == '?' || c == '#') return false;
    }
    return true;
}

// Sets one value when it is valid for its key; false for an unknown key.
bool Apply(std::string_view name, std::string value, std::string_view source, EndpointSettings& settings) {
    // A refused value still returns true, since the key itself was known. Only an unmatched name
    // reaches the false at the end, which keeps the "unknown key" warning apart from a refusal.
    for (const Key& key : kKeys) {
        if (key.name != name) continue;
        if (key.form == Form::Text) {
            if (value.empty())
                Refuse(source, name, value, "empty");
            else
                settings.*key.field = std::move(value);
            return true;
        }
        if (key.form == Form::Port) {
            // The port is checked here but stored as text; roomServicePort parses it again on each
            // call.
            if (!PortOf(value))
                Refuse(source, name, value, "not a port from 1 to 65535");
            else
                settings.*key.field = std::move(value);
            return true;
        }
        if (key.form == Form::Host) {
            if (!IsHost(value))
                Refuse(source, name, value, "not a host name or address");
            else
                settings.*key.field = std::move(value);
            return true;
        }
        // The REST paths are appended to the base address, which therefore ends without a slash.
        if (key.field == &EndpointSettings::api) {
            while (!value.empty() && value.back() == '/') value.pop_back();
        }
        const std::string scheme = SchemeOf(value);
        if (scheme.empty() || (scheme != key.schemes[0] && scheme != key.schemes[1])) {
            const std::string why =
                "not a " + std::string(key.schemes[0]) + " or " + std::string(key.schemes[1]) + " address";
            Refuse(source, name, value, why.c_str());
        } else {
            settings.*key.field = std::move(value);
        }
        return true;
    }
    return false;
}

// The addresses the client uses from now on.
void LogInstalled(const EndpointSettings& settings) {
    engine::Log::Info("[settings] REST " + settings.api + ", WebSocket " + settings.ws + ", room port " +
                      settings.roomServicePort + ", room fallback " + settings.roomServiceFallback);
}

// The returned reference points into the shared optional. Forget destroys what it refers to and
// Use overwrites it, so callers should copy a value they need beyond either call.
const EndpointSettings& Current() {
    std::optional<EndpointSettings>& installed = Installed();
    if (!installed) {
        installed = ZentrikEnvironment::Load();
        LogInstalled(*installed);
    }
    return *installed;
}

}  // namespace

const std::string& ZentrikEnvironment::api() { return Current().api; }
const std::string& ZentrikEnvironment::ws() { return Current().ws; }
const std::string& ZentrikEnvironment::roomServiceVersion() { return Current().roomServiceVersion; }
std::uint16_t ZentrikEnvironment::roomServicePort() {
    return PortOf(Current().roomServicePort).value_or(kDefaultRoomPort);
}
const std::string& ZentrikEnvironment::roomServiceFallback() { return Current().roomServiceFallback; }

std::string ZentrikEnvironment::registerEventUrl() {
    const EndpointSettings& settings = Current();
    if (!settings.registerEventUrl.empty()) return settings.registerEventUrl;
    std::string origin;
    // Called for the origin alone; the returned scheme is not needed.
    SchemeOf(settings.api, &origin);
    return origin + "/register-event";
}

std::string ZentrikEnvironment::reconnectProbeUrl() {
    const EndpointSettings& settings = Current();
    if (!settings.reconnectProbeUrl.empty()) return settings.reconnectProbeUrl;
    std::string origin;
    SchemeOf(settings.api, &origin);
    return origin + "/";
}

std::string ZentrikEnvironment::supportUrl() {
    std::string origin;
    SchemeOf(Current().api, &origin);
    return origin + "/submit.php";
}

EndpointSettings ZentrikEnvironment::Defaults() {
    const std::string host = kDefaultHost;
    // The initialisers follow the field order of EndpointSettings. registerEventUrl is explicitly
    // empty and reconnectProbeUrl is left at its empty default, so both are derived from api.
    return EndpointSettings{
        "https://" + host + ":444", "wss://" + host + ":9092", "1", "", std::to_string(kDefaultRoomPort), host};
}

void ZentrikEnvironment::ApplySettingsText(std::string_view text, std::string_view source, EndpointSettings& settings) {
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so logged numbers match the file.
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const std::string where = std::string(source) + ":" + std::to_string(number);
        // The first equals sign splits the line, so a value may contain more of them, as in a URL
        // ending in "?a=b". When a key appears twice, the later valid line wins.
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) {
            std::string message = "[settings] " + where;
            message.append(": \"").append(trimmed).append("\" is not a \"key = value\" line; skipped");
            engine::Log::Error(message);
            continue;
        }
        const std::string key = Trim(std::string_view(trimmed).substr(0, equals));
        if (!Apply(key, Trim(std::string_view(trimmed).substr(equals + 1)), where, settings)) {
            std::string message = "[settings] " + where;
            message.append(": unknown key \"").append(key).append("\"; skipped");
            engine::Log::Warning(message);
        }
    }
}

EndpointSettings ZentrikEnvironment::Load() {
    EndpointSettings settings = Defaults();
    const char* named = std::getenv("ZK_SETTINGS");
    // An empty ZK_SETTINGS counts as unset. A missing default file passes silently, while an
    // unreadable named one is logged.
    const std::string path =
        named && *named ? std::string(named) : engine::Application::PersistentDataPath() + "/settings.ini";
    std::ifstream file(path);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        ApplySettingsText(text.str(), path, settings);
    } else if (named && *named) {
        engine::Log::Error("[settings] the settings file " + path + " cannot be read; the defaults stay");
    }
    const std::pair<const char*, const char*> variables[] = {{"ZK_API", "api"},
                                                             {"ZK_WS", "ws"},
                                                             {"ZK_ROOM_SERVICE_VERSION", "roomServiceVersion"},
                                                             {"ZK_REGISTER_EVENT_URL", "registerEventUrl"},
                                                             {"ZK_ROOM_SERVICE_PORT", "roomServicePort"},
                                                             {"ZK_ROOM_SERVICE_FALLBACK", "roomServiceFallback"},
                                                             {"ZK_RECONNECT_PROBE_URL", "reconnectProbeUrl"}};
    for (const auto& [variable, key] : variables) {
        // A variable that is set but empty still goes to Apply, which refuses it with an error
        // line and keeps the earlier value.
        if (const char* value = std::getenv(variable)) Apply(key, Trim(value), variable, settings);
    }
    return settings;
}

void ZentrikEnvironment::Use(const EndpointSettings& settings) {
    // Starts from the defaults, not from what is installed, so file and environment values play no
    // part and a refused value falls back to its default.
    EndpointSettings checked = Defaults();
    for (const Key& key : kKeys) {
        const std::string& value = settings.*key.field;
        // Empty fields are skipped before Apply, which would otherwise log each as refused. Values
        // are not trimmed here, unlike those from the file or environment.
        if (!value.empty()) Apply(key.name, value, "ZentrikEnvironment::Use", checked);
    }
    LogInstalled(checked);
    Installed() = std::move(checked);
}

void ZentrikEnvironment::Forget() { Installed().reset(); }

}  // namespace zk
