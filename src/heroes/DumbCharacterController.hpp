#pragma once
// The lobby's display figure of a loadout: the model of the character hero, made from the template
// "DumbCharacter/" + series + "/" + series + "_" + asset code, which carries this widget, holding the model of the
// loadout's primary weapon. Initialize hands it the loadout it stands for and shows it; the weapon model is chosen
// from the designer data by the weapon's series and asset code and hung under the hand.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/records/WeaponData.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "engine/media/Animator.hpp"
#include "framework/Controller.hpp"
#include "heroes/HeroesArmy.hpp"

namespace zk {

// The designer data has no weapon model for a hero (its series or its asset code is missing).
class MissingWeaponData : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Older setting records no operation reads.
struct WeaponSetting {
    std::string m_AssetIndex;
    engine::Ref<engine::GameObject> m_Object;
    int m_PersonalizedAnimatorIndex = -1;
};
struct WeaponSkinSetting {
    std::string m_Serie;
    std::vector<WeaponSetting> m_WeaponsSettings;
};

// The designer data of the weapon models by series code, and the lookup both display widgets use.
class DumbWeaponSeries {
public:
    // Throws std::invalid_argument for two collections of one series (a designer error).
    explicit DumbWeaponSeries(const std::vector<DumbWeaponDataSerieCollection>& collections);
    DumbWeaponSeries() = default;

    // The first data of the weapon's series whose asset index has the value of its AssetChain. Throws
    // MissingWeaponData, or MalformedHeroRecord for codes that do not parse.
    [[nodiscard]] const DumbWeaponData& For(const Zentrik::Hero& weapon) const;
    [[nodiscard]] bool Empty() const { return m_BySerie.empty(); }

    // Loads the model template under the key and makes an inactive copy under the parent (local coordinates) into
    // `made`; a failed load or build leaves `made` empty.
    static engine::Routine MakeModel(std::string key, engine::Ref<engine::GameObject> parent,
                                     engine::Ref<engine::GameObject>& made);

private:
    std::map<std::string, DumbWeaponDataSerieCollection> m_BySerie;
};

class DumbCharacterController : public Controller {
public:
    // Designer-set: the model's parts, its animator, the weapon models' data and the hand they hang under.
    engine::Ref<engine::GameObject> m_Body;
    engine::Ref<engine::GameObject> m_Head;
    engine::Ref<engine::Animator> m_Animator;
    std::vector<DumbWeaponDataSerieCollection> m_DumbWeaponDataSerieCollections;
    engine::Ref<engine::Transform> m_WeaponParent;

    // The loadout shown; none before the first Initialize.
    std::shared_ptr<Zentrik::HeroesArmy> m_Army;
    const int m_WeaponIndexHash = engine::Animator::StringToHash("WeaponIndex");
    // The weapon model shown, or none.
    engine::Ref<engine::GameObject> m_CurrentWeapon;

    // The key of the figure template of a character hero. Throws MalformedHeroRecord as Hero::Asset does.
    [[nodiscard]] static std::string TemplateKey(const Zentrik::Hero& character);

    using Controller::Initialize;
    // A HeroesArmy: kept and the figure shown; with a primary weapon its model is swapped in (over later frames).
    // Any other record is ignored. No loaded report.
    void Initialize(const ParamsPtr& params) override;
    // Removes the weapon model shown, then loads the weapon's model and hangs it under the hand. A weapon the
    // designer data lacks ends the routine with an exception line (no weapon model; the figure stays); a failed
    // load ends it quietly.
    engine::Routine ConfigureWeaponV2Async(Zentrik::HeroPtr weapon);
    // The animator's "Victory" integer: 0 the victory pose, 1 the defeat pose.
    void Victory();
    void Defeat();
    [[nodiscard]] static std::vector<WeaponSkinSetting> WeaponSkinSettings() { return {}; }

protected:
    // Once, at creation: builds the series map (two collections of one series fail the creation).
    void Awake() override;

private:
    DumbWeaponSeries m_Series;
    engine::RoutineId m_WeaponRoutine = 0;
};

}  // namespace zk
