#pragma once
// Built-in resources: templates and plain values that content registers by name, loaded synchronously or
// with an asynchronous request that completes on the next frame. Every load gives its own object; a missing
// name, or one of another type, gives nothing (and an error line). Process-wide; main thread only.
//
//   engine::Resources::RegisterTemplate("Drops/Medkit", BuildMedkit);
//   engine::Resources::Register<Material>("Materials/Storm", Material{"storm"});
//   std::shared_ptr<engine::TemplateAsset> medkit = engine::Resources::Load<engine::TemplateAsset>("Drops/Medkit");
//   auto request = engine::Resources::LoadAsync<Material>("Materials/Storm");   // request->Asset() once IsDone()
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/AsyncOperation.hpp"
#include "engine/Templates.hpp"
#include "engine/assets/AssetCatalogue.hpp"
#include "engine/assets/TemplateAsset.hpp"

namespace engine {

// An asynchronous built-in resource load: done on the next frame's continuation phase (at once without an
// engine), with the resource or nothing. It never fails.
template <typename T>
class ResourceRequest : public AsyncOperation {
public:
    // The resource once done; nullptr before, and when the name is missing or of another type.
    [[nodiscard]] const std::shared_ptr<T>& Asset() const { return m_Asset; }
    void SetAsset(std::shared_ptr<T> asset) { m_Asset = std::move(asset); }

private:
    std::shared_ptr<T> m_Asset;
};

class Resources {
public:
    Resources() = delete;

    // Registers (or replaces) a resource.
    template <typename T>
    static void Register(const std::string& name, T value) {
        Add(name, typeid(T), [value = std::move(value)]() -> std::shared_ptr<void> { return std::make_shared<T>(value); });
    }
    static void RegisterTemplate(const std::string& name, TemplateBuilder builder);
    [[nodiscard]] static bool Contains(const std::string& name);
    static void Clear();

    template <typename T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(LoadUntyped(name, typeid(T)));
    }
    template <typename T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(const std::string& name) {
        auto request = std::make_shared<ResourceRequest<T>>();
        auto* raw = request.get();  // the load's job owns the request while it runs
        StartAsync(request, [raw, name] {
            raw->SetAsset(std::static_pointer_cast<T>(LoadUntyped(name, typeid(T))));
        });
        return request;
    }

    // Loads since start-up (or the last Clear), synchronous and asynchronous.
    [[nodiscard]] static std::uint64_t LoadsStarted();

private:
    static void Add(const std::string& name, const std::type_info& type, std::function<std::shared_ptr<void>()> make);
    static std::shared_ptr<void> LoadUntyped(const std::string& name, const std::type_info& type);
    static void StartAsync(const std::shared_ptr<AsyncOperation>& request, const std::function<void()>& load);
};

}  // namespace engine
