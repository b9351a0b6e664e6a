#pragma once
// The clan screen's widgets: clan cards (list row, selected, opened, founding preview) with their picture and
// requirement parts, the paged clan and member lists, member rows, and the founding form with its icon,
// background, name and requirement inputs. They show what the services hand them and turn taps into static
// events the services listen to. None of their fills announces the widget as loaded.
//
// Paging: a list raises its reach-end when scrolled to its bottom (vertical position at or under kBottom).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "framework/SpriteTables.hpp"
#include "social/clans/Clan.hpp"

namespace zk::Zentrik {

// The clan's icon and background pictures, looked up by their insignia ids.
class ClanImageController : public Controller {
public:
    engine::Ref<engine::Image> m_ClanBackground;
    engine::Ref<engine::Image> m_ClanIcon;
    engine::Ref<IconClanSprites> m_IconClanSprites;
    engine::Ref<BackgroundSprites> m_BackgroundClanSprites;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Clan; an id of no sprite leaves its image empty
};

class ClanRequirementController : public Controller {
public:
    engine::Ref<engine::Text> m_MinTrophies;
    engine::Ref<engine::Text> m_MinLevel;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Clan
};

// A clan's card: name, member count, trophies, "Lv: " and the level, and its pictures; filling shows it.
class ClanInfoController : public Controller {
public:
    engine::Ref<engine::Text> m_ClanName;
    engine::Ref<engine::Text> m_ClanMembersCounter;
    engine::Ref<engine::Text> m_ClanTrophiesCounter;
    engine::Ref<engine::Text> m_ClanLevel;
    engine::Ref<ClanImageController> m_ClanImageController;
    ClanPtr m_Clan;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Clan

protected:
    // Keeps and shows the clan; false (an error line) for anything but a clan.
    bool Fill(const ParamsPtr& params);
};

// A row of the clan list; tapping it selects the clan.
class ClanListItemController : public ClanInfoController {
public:
    static inline engine::Event<const ClanPtr&> OnClanSelected;
    void Select();
};

// The selected clan's card with its "see" button (open the clan) and the way back.
class ClanSelectedController : public ClanInfoController {
public:
    static inline engine::Event<const ClanPtr&> OnClanSeen;
    static inline engine::Event<const ClanPtr&> OnClanUnseen;
    void See();
    void Unsee();
};

// The opened clan: its card, its requirements and the one button that fits (leave for the player's own clan,
// join for any other).
class ClanSeenController : public ClanInfoController {
public:
    static inline engine::Event<const ClanPtr&> OnClanJoin;
    static inline engine::Event<const ClanPtr&> OnClanExit;

    engine::Ref<ClanRequirementController> m_ClanRequirementController;
    engine::Ref<engine::GameObject> m_JoinButton;
    engine::Ref<engine::GameObject> m_ExitButton;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void Join();
    void Exit();
};

// The founding form's live preview.
class ClanCreatedController : public ClanInfoController {
public:
    engine::Ref<ClanRequirementController> m_ClanRequirementController;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// A member row: nickname, current trophies and "Lv " with the level.
class ClanListMemberItemController : public Controller {
public:
    engine::Ref<engine::Text> m_MemberName;
    engine::Ref<engine::Text> m_MemberTrophiesCounter;
    engine::Ref<engine::Text> m_MemberLevel;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a Profile
};

// A list of rows (copies of the template, under its parent) in a scroll view that raises its reach-end at the
// bottom.
class PagedListController : public Controller {
public:
    // The scroll's vertical normalised position (1 top, 0 bottom) at or under which the bottom is reached.
    static constexpr float kBottom = 0.05f;

    engine::Ref<engine::GameObject> m_ItemTemplate;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    std::vector<engine::Ref<engine::GameObject>> m_Pool;
    engine::Event<> OnListReachEnd;

    // Removes every row.
    void Clear();
    [[nodiscard]] std::size_t RowCount() const { return m_Pool.size(); }

protected:
    void Awake() override;
    engine::GameObject* NewRow();

private:
    void OnScrolled(engine::Vector2 position);
};

// Appends a ClanCollection's cards; never removes rows.
class ClanListController : public PagedListController {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// Appends a ClanMembers page's rows, then shows itself.
class ClanListMemberController : public PagedListController {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// One option of the founding form: an insignia picture whose tap raises its id.
class ClanFormCreateOptionController : public Controller {
public:
    std::shared_ptr<StringParam> m_StringParam;

    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;  // a StringParam: the sprite's asset name
    void Select();

protected:
    [[nodiscard]] virtual engine::Image* Picture() const = 0;
    [[nodiscard]] virtual SpritePtr Find(const std::string& id) const = 0;
    virtual void Raise(const std::string& id) const = 0;
};

class ClanFormCreateIconController : public ClanFormCreateOptionController {
public:
    static inline engine::Event<const std::string&> OnClanIconSelected;
    engine::Ref<engine::Image> m_IconImage;
    engine::Ref<IconClanSprites> m_IconClanSprites;

protected:
    [[nodiscard]] engine::Image* Picture() const override { return m_IconImage.Get(); }
    [[nodiscard]] SpritePtr Find(const std::string& id) const override;
    void Raise(const std::string& id) const override { OnClanIconSelected.Invoke(id); }
};

class ClanFormCreateBackgroundController : public ClanFormCreateOptionController {
public:
    static inline engine::Event<const std::string&> OnClanBackgroundSelected;
    engine::Ref<engine::Image> m_BackgroundImage;
    engine::Ref<BackgroundSprites> m_BackgroundClanSprites;

protected:
    [[nodiscard]] engine::Image* Picture() const override { return m_BackgroundImage.Get(); }
    [[nodiscard]] SpritePtr Find(const std::string& id) const override;
    void Raise(const std::string& id) const override { OnClanBackgroundSelected.Invoke(id); }
};

// The founding form: at its start one icon option per icon sprite, then one background option per background
// sprite, in list order (copies of the two option templates); its create button raises OnClanCreate.
class ClanFormCreateController : public Controller {
public:
    static inline engine::Event<> OnClanCreate;

    engine::Ref<IconClanSprites> m_IconClanSprites;
    engine::Ref<BackgroundSprites> m_BackgroundClanSprites;
    engine::Ref<engine::GameObject> m_ClanFormCreateIcon;
    engine::Ref<engine::GameObject> m_ClanFormCreateBackground;
    std::vector<engine::Ref<engine::GameObject>> m_Options;

    void Create();

protected:
    void Start() override;
};

// Raises OnClanNameChanged with the whole text on every change, while enabled.
class ClanFormCreateNameController : public Controller {
public:
    static inline engine::Event<const std::string&> OnClanNameChanged;
    engine::Ref<engine::InputField> m_ClanFormName;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed(const std::string& text);
};

// The two requirement inputs: a change that reads as a decimal number replaces its half of the requirements
// and raises OnClanRequirementsChange (when anyone listens); any other text changes nothing.
class ClanFormCreateRequirementsController : public Controller {
public:
    static inline engine::Event<const ClanRequirements&> OnClanRequirementsChange;

    engine::Ref<engine::InputField> m_ClanMinTrophiesRequired;
    engine::Ref<engine::InputField> m_ClanMinLevelRequired;
    ClanRequirements m_ClanRequirements{1, 1};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TrophiesChanged(const std::string& text);
    void LevelChanged(const std::string& text);
};

// A whole decimal number of int32 range, or nothing.
std::optional<std::int32_t> ParseDecimal(const std::string& text);

}  // namespace zk::Zentrik
