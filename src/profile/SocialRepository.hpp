#pragma once
// A player's social links and creator support on the backend. Use cases hold the abstract repository;
// APISocialRepository is its REST form over the scene's APIRequest. Failures travel through the tasks untouched
// (MalformedAnswer for a link answer without data.socialProfile).
#include <memory>
#include <optional>
#include <string>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "profile/SocialProfileHttpResponse.hpp"
#include "profile/SocialNetworks.hpp"

namespace zk {

// A scene component, not a Core.
class SocialRepository : public engine::Behaviour {
public:
    virtual engine::Task<void> Support(std::string m_CreatorCode) = 0;
    virtual engine::Task<void> UpdateSocialNetworks(std::shared_ptr<SocialNetworks> m_SocialNetworks) = 0;
    virtual engine::Task<std::shared_ptr<SocialNetworks>> GetSocialNetworks() = 0;
};

class APISocialRepository : public SocialRepository {
public:
    engine::Ref<APIRequest> _request;

    // POST "/social/support" with "creatorCode" (sent also when empty).
    engine::Task<void> Support(std::string m_CreatorCode) override;
    // POST "/social/social-profile" with "twitchURL", "tiktokURL" and "youtubeURL", each only when its link is set.
    engine::Task<void> UpdateSocialNetworks(std::shared_ptr<SocialNetworks> m_SocialNetworks) override;
    // GET "/social/social-profile": the three links as answered.
    engine::Task<std::shared_ptr<SocialNetworks>> GetSocialNetworks() override;
};

// Base of the use cases: the designer-set repository (named as the designers named it).
class SocialUseCase : public Service {
public:
    engine::Ref<SocialRepository> m_ShopRepository;
};

class CreatorSupporter : public SocialUseCase {
public:
    engine::Task<void> Execute(std::string m_Code);
};

class SocialNetworksUpdater : public SocialUseCase {
public:
    engine::Task<void> Execute(std::shared_ptr<SocialNetworks> m_SocialNetworks);
};

class SocialNetworksUserFinder : public SocialUseCase {
public:
    engine::Task<std::shared_ptr<SocialNetworks>> Execute();
};

}  // namespace zk
