#pragma once
// The player's heroes on the backend: the owned heroes, the selected loadout and a hero's skins; saving the
// loadout with its skins, the seen mark and the energy recharge. Use cases hold the abstract repository;
// APIHeroesRepository is its REST implementation over the scene's APIRequest.
//
//   std::shared_ptr<HeroesCollection> heroes = co_await finder->Execute();   // HeroesIsEmpty on a 404
//
// Failures reach the caller through the task: a 404 on "/heroes/all" becomes HeroesIsEmpty and on
// "/heroes/selected" HeroesNotSelected; everything else passes untouched (HttpException, RequestFailed,
// JsonReadError, MalformedHeroRecord for a hero that does not convert, MalformedAnswer for an empty answer).
// Main thread only; nothing serialises two calls.
#include <memory>

#include "backend/APIRequest.hpp"
#include "backend/APIResponse.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "heroes/Hero.hpp"
#include "heroes/HeroSkinCollection.hpp"
#include "heroes/HeroesArmy.hpp"
#include "heroes/HeroesCollection.hpp"

namespace zk::Zentrik {

// A scene component without state.
class HeroesRepository : public engine::Behaviour {
public:
    virtual engine::Task<std::shared_ptr<HeroesCollection>> All() = 0;
    virtual engine::Task<std::shared_ptr<HeroesArmy>> Selected() = 0;
    virtual engine::Task<void> UpdateArmy(std::shared_ptr<HeroesArmy> army) = 0;
    virtual engine::Task<std::shared_ptr<HeroSkinCollection>> SkinsOfHero(HeroPtr hero) = 0;
    virtual engine::Task<void> Charge(HeroPtr hero) = 0;
    virtual engine::Task<std::shared_ptr<APIResponse>> See(HeroPtr hero) = 0;
};

class APIHeroesRepository : public HeroesRepository {
public:
    // The scene's REST client, set by the designers.
    engine::Ref<APIRequest> m_APIRequest;

    // GET "/heroes/all": every hero of data.heroes, in order.
    engine::Task<std::shared_ptr<HeroesCollection>> All() override;
    // GET "/heroes/selected": character, weapon (the primary), secondary and complement, all four required.
    engine::Task<std::shared_ptr<HeroesArmy>> Selected() override;
    // The skin of each filled slot (character, primary, then secondary and complement when present), then
    // POST "/heroes/select"; one request after the other, the first failure stops the rest, is logged (its
    // message, then the stack) and fails the task. The character and the primary are required.
    engine::Task<void> UpdateArmy(std::shared_ptr<HeroesArmy> army) override;
    // GET "/heroes/skins/" + the hero's id (one segment).
    engine::Task<std::shared_ptr<HeroSkinCollection>> SkinsOfHero(HeroPtr hero) override;
    // POST "/heroes/charge" with "heroId"; the answer is dropped.
    engine::Task<void> Charge(HeroPtr hero) override;
    // POST "/heroes/see" with "heroId".
    engine::Task<std::shared_ptr<APIResponse>> See(HeroPtr hero) override;
    // POST "/heroes/skins/select" with "heroId", and "skinId" only when the hero has a skin.
    engine::Task<std::shared_ptr<APIResponse>> SelectSkin(HeroPtr hero);

private:
    static engine::Task<std::shared_ptr<APIResponse>> PostSkin(engine::Ref<APIRequest> request, HeroPtr hero);
    static engine::Task<void> SaveArmy(engine::Ref<APIRequest> request, std::shared_ptr<HeroesArmy> army);
};

// The use cases: each forwards to one repository operation (HeroesSeer awaits See and drops the answer).
// A missing repository fails the task with UnsetReference.
class HeroesUseCase : public Service {
public:
    engine::Ref<HeroesRepository> m_HeroesRepository;
};

class HeroesFinder : public HeroesUseCase {
public:
    engine::Task<std::shared_ptr<HeroesCollection>> Execute();
};

class SelectedHeroesFinder : public HeroesUseCase {
public:
    engine::Task<std::shared_ptr<HeroesArmy>> Execute();
};

class HeroesSelecter : public HeroesUseCase {
public:
    engine::Task<void> Execute(std::shared_ptr<HeroesArmy> army);
};

class SkinsFinder : public HeroesUseCase {
public:
    engine::Task<std::shared_ptr<HeroSkinCollection>> Execute(HeroPtr hero);
};

class HeroCharger : public HeroesUseCase {
public:
    engine::Task<void> Execute(HeroPtr hero);
};

class HeroesSeer : public HeroesUseCase {
public:
    engine::Task<void> Execute(HeroPtr hero);

private:
    static engine::Task<void> Drop(engine::Task<std::shared_ptr<APIResponse>> seen);
};

}  // namespace zk::Zentrik
