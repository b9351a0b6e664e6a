/*
 * Keeps a process-wide table from names to factories and runs the matching factory on each load,
 * after checking the requested type. Synchronous loads do this inside the call. Asynchronous ones
 * wrap the same load in a job that waits for a later frame and then finishes the request.
 */
#include "engine/assets/Resources.hpp"

#include <map>
#include <typeindex>

#include "engine/Log.hpp"
#include "engine/assets/AssetJobs.hpp"

namespace engine {

namespace {

// The factory returns an untyped pointer, so the type stored beside it is what makes the cast back
// in Load and LoadAsync valid.
struct Resource {
    std::type_index type;
    std::string typeName;
    std::function<std::shared_ptr<void>()> make;
};

struct ResourceState {
    std::map<std::string, Resource> resources;
    std::uint64_t loads = 0;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

class ResourceJob final : public detail::AssetJob {
public:
    ResourceJob(std::shared_ptr<AsyncOperation> request, std::function<void()> load)
        : m_Request(std::move(request)), m_Load(std::move(load)), m_StartFrame(detail::AssetJobs::Frame()) {}

    bool Tick() override {
        // A request made in frame 10 loads in frame 11 at the earliest, even if the job is first
        // stepped while frame 10 is still running.
        if (detail::AssetJobs::Frame() < m_StartFrame + 1) return false;
        // Loads before finishing, so the asset is in place when the request reports done.
        m_Load();
        m_Request->Finish();
        return true;
    }
    void Abandon() override {}
    // A factory that throws ends here: the exception is dropped and the request finishes with a
    // null asset.
    void Fault(std::exception_ptr) override { m_Request->Finish(); }

private:
    // Owning, because the load function made by LoadAsync holds only a raw pointer to the request.
    std::shared_ptr<AsyncOperation> m_Request;
    std::function<void()> m_Load;
    std::int64_t m_StartFrame;
};

}  // namespace

void Resources::Add(const std::string& name, const std::type_info& type, std::function<std::shared_ptr<void>()> make) {
    if (name.empty()) {
        Log::Error("[assets] a built-in resource without a name is refused");
        return;
    }
    State().resources.insert_or_assign(name, Resource{type, detail::TypeName(type), std::move(make)});
}

void Resources::RegisterTemplate(const std::string& name, TemplateBuilder builder) {
    // Name and builder are captured by value since the factory outlives this call.
    Add(name, typeid(TemplateAsset), [name, builder = std::move(builder)]() -> std::shared_ptr<void> {
        return std::make_shared<TemplateAsset>(name, builder);
    });
}

bool Resources::Contains(const std::string& name) { return State().resources.count(name) != 0; }

void Resources::Clear() {
    State().resources.clear();
    State().loads = 0;
}

std::uint64_t Resources::LoadsStarted() { return State().loads; }

std::shared_ptr<void> Resources::LoadUntyped(const std::string& name, const std::type_info& type) {
    // Counted before the lookup, so loads that find nothing or the wrong type are included.
    ++State().loads;
    auto it = State().resources.find(name);
    if (it == State().resources.end()) {
        Log::Error("[assets] no built-in resource is named '" + name + "'");
        return nullptr;
    }
    // The types must be identical; asking for a base class of the registered type is refused too.
    if (it->second.type != std::type_index(type)) {
        Log::Error("[assets] the built-in resource '" + name + "' is a " + it->second.typeName +
                   ", not a " + detail::TypeName(type));
        return nullptr;
    }
    return it->second.make();
}

void Resources::StartAsync(const std::shared_ptr<AsyncOperation>& request, const std::function<void()>& load) {
    auto job = std::make_shared<ResourceJob>(request, load);
    // Without an engine no job can run, so the load happens here and the request is already done
    // when the caller gets it.
    if (!detail::AssetJobs::Add(job)) {
        load();
        request->Finish();
    }
}

}  // namespace engine
