/*
 * Builds the text of the kit's log lines and hands it to the engine log. Errors and warnings go
 * through one formatter, so both name the object alike and both accept a null object.
 */
#include "engine/kit/KitLog.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/GameObject.hpp"
#include "engine/Log.hpp"

namespace engine::kit::detail {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; if it fails, the
    // raw type name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
std::string Line(const GameObject* object, std::string_view text) {
    std::string line = "[kit] '";
    line += object ? object->Name() : std::string("(no object)");
    line += "': ";
    line += text;
    return line;
}
}  // namespace

void Error(const GameObject* object, std::string_view text) { Log::Error(Line(object, text)); }
void Warning(const GameObject* object, std::string_view text) { Log::Warning(Line(object, text)); }

}  // namespace engine::kit::detail
