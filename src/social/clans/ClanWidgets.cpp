/*
 * Fills the cards and lists of the clan screen from the data given to Initialize, and turns
 * presses, scrolling and typing into events. Data arrives under a general parameter type, so it is
 * cast first, and a wrong type is logged and not shown. The clan cards share Fill, which also
 * keeps the clan that later button presses send. Lists copy a template for each row and pool the
 * copies for clearing; they report reaching the bottom and leave loading to the listener. The
 * founding form sends an event per edit and leaves the draft clan to its listener.
 */
#include "social/clans/ClanWidgets.hpp"

#include <charconv>

#include "engine/Log.hpp"
#include "engine/Templates.hpp"
#include "framework/SharedData.hpp"
#include "framework/SharedDataKeys.hpp"
#include "profile/Profile.hpp"
#include "social/SocialText.hpp"

namespace zk::Zentrik {

namespace {

// An unset label is skipped, so a card works without some of its texts.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* target = label.Get()) target->SetText(text);
}

// The sprite's id, or no picture.
void SetPicture(engine::Image* image, const SpritePtr& sprite) {
    if (image) image->SetSpriteId(sprite ? sprite->id : std::string());
}

// The cast gives null both for a null parameter and for one of another type, so one test covers
// both. The result shares ownership with the parameter.
ClanPtr ClanOf(const ParamsPtr& params, const char* who) {
    ClanPtr clan = std::dynamic_pointer_cast<Clan>(params);
    if (!clan) engine::Log::Error(std::string("[clans] ") + who + " takes a clan");
    return clan;
}

// The n-th copy of the template, under its parent and named with its number so that each row has a path of
// its own; nullptr (an error line naming `what`) without a template.
engine::GameObject* CopyOf(const engine::Ref<engine::GameObject>& original, std::size_t n, const char* what) {
    if (!original) {
        engine::Log::Error(std::string("[clans] ") + what + " template is not set");
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(*original);
    if (!copy) return nullptr;
    copy->SetName(original->Name() + " " + std::to_string(n));
    // Activated explicitly, so the template itself can be kept inactive.
    copy->SetActive(true);
    return copy;
}

}  // namespace

std::optional<std::int32_t> ParseDecimal(const std::string& text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no leading blanks or plus sign, and stops at the first
    // character it cannot use. So "-5" gives -5, "12a" fails because stop is not the end, and
    // "3000000000" fails with an error code, being beyond 32 bits.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// ---- Card parts.

void ClanImageController::Initialize(const ParamsPtr& params) {
    const ClanPtr clan = ClanOf(params, "a clan's pictures");
    if (!clan) return;
    const IconClanSprites* icons = m_IconClanSprites.Get();
    const BackgroundSprites* backgrounds = m_BackgroundClanSprites.Get();
    // A missing sprite set and an unknown id both come out as null, which replaces the picture of
    // the clan shown before instead of leaving it standing.
    SetPicture(m_ClanIcon.Get(), icons ? icons->FindById(clan->Insignia().Icon()) : nullptr);
    SetPicture(m_ClanBackground.Get(), backgrounds ? backgrounds->FindById(clan->Insignia().Background()) : nullptr);
}

void ClanRequirementController::Initialize(const ParamsPtr& params) {
    const ClanPtr clan = ClanOf(params, "a clan's requirements");
    if (!clan) return;
    SetText(m_MinTrophies, std::to_string(clan->Requirements().MinTrophies()));
    SetText(m_MinLevel, std::to_string(clan->Requirements().MinLevel()));
}

// The common part of the clan cards. For a wrong parameter it returns false and leaves m_Clan and
// the labels as they were, so callers must stop there. On success m_Clan is the clan the card's
// buttons will send, and the card is activated.
bool ClanInfoController::Fill(const ParamsPtr& params) {
    ClanPtr clan = ClanOf(params, "a clan card");
    if (!clan) return false;
    m_Clan = std::move(clan);
    SetText(m_ClanName, PlainText(m_Clan->Name()));
    SetText(m_ClanMembersCounter, std::to_string(m_Clan->MembersCounter()));
    SetText(m_ClanTrophiesCounter, std::to_string(m_Clan->Trophies()));
    SetText(m_ClanLevel, "Lv: " + std::to_string(m_Clan->Level()));
    if (ClanImageController* images = m_ClanImageController.Get()) images->Initialize(m_Clan);
    Activate();
    return true;
}

void ClanInfoController::Initialize(const ParamsPtr& params) { Fill(params); }

// A card that has not been filled has no clan, so its tap is dropped; the other button methods of
// the cards keep the same guard.
void ClanListItemController::Select() {
    if (m_Clan) OnClanSelected.Invoke(m_Clan);
}

void ClanSelectedController::See() {
    if (m_Clan) OnClanSeen.Invoke(m_Clan);
}

void ClanSelectedController::Unsee() {
    if (m_Clan) OnClanUnseen.Invoke(m_Clan);
}

void ClanSeenController::Initialize(const ParamsPtr& params) {
    if (!Fill(params)) return;
    // The slot is read at the moment of filling and not followed afterwards, so code that changes
    // the player's clan must call Initialize again. Ids are compared because the stored and the
    // shown clan can be different objects. With nothing stored, the join button shows.
    const ClanPtr mine = SharedData<Clan>::Instance().GetStored(SharedDataKeys::Clan);
    const bool own = mine && mine->Id() == m_Clan->Id();
    if (m_JoinButton) m_JoinButton->SetActive(!own);
    if (m_ExitButton) m_ExitButton->SetActive(own);
    if (ClanRequirementController* requirements = m_ClanRequirementController.Get()) requirements->Initialize(m_Clan);
}

void ClanSeenController::Join() {
    if (m_Clan) OnClanJoin.Invoke(m_Clan);
}

void ClanSeenController::Exit() {
    if (m_Clan) OnClanExit.Invoke(m_Clan);
}

void ClanCreatedController::Initialize(const ParamsPtr& params) {
    if (!Fill(params)) return;
    if (ClanRequirementController* requirements = m_ClanRequirementController.Get()) requirements->Initialize(m_Clan);
}

void ClanListMemberItemController::Initialize(const ParamsPtr& params) {
    const auto member = std::dynamic_pointer_cast<Profile>(params);
    if (!member) {
        engine::Log::Error("[clans] a member row takes a profile");
        return;
    }
    SetText(m_MemberName, PlainText(member->Nickname()));
    // A profile without cups shows 0, the same value CanEnter counts for it.
    SetText(m_MemberTrophiesCounter, std::to_string(member->Cups() ? member->Cups()->Value() : 0));
    SetText(m_MemberLevel, "Lv " + std::to_string(member->Level()));
    Activate();
}

// ---- The lists.

void PagedListController::Awake() {
    if (engine::ScrollRect* scroll = m_ScrollRect.Get())
        scroll->OnValueChanged().AddPersistent(engine::Ref<PagedListController>(this),
                                               &PagedListController::OnScrolled);
}

void PagedListController::OnScrolled(engine::Vector2 position) {
    // Raised again for further scroll changes while the list stands at the bottom, so listeners
    // have to ignore repeats, as the NextPage methods do with their flags.
    if (position.y <= kBottom) OnListReachEnd.Invoke();
}

void PagedListController::Clear() {
    // A row may already have been destroyed, so its Ref is tested first. Emptying the pool also
    // restarts the row numbers at 1.
    for (const engine::Ref<engine::GameObject>& row : m_Pool)
        if (row) engine::Destroy(row.Get());
    m_Pool.clear();
}

engine::GameObject* PagedListController::NewRow() {
    // The number follows from the pool: with 20 rows held the next one is 21, so an appended page
    // continues the count.
    engine::GameObject* row = CopyOf(m_ItemTemplate, m_Pool.size() + 1, "a list's row");
    if (row) m_Pool.emplace_back(row);
    return row;
}

void ClanListController::Initialize(const ParamsPtr& params) {
    const auto page = std::dynamic_pointer_cast<ClanCollection>(params);
    if (!page) {
        engine::Log::Error("[clans] the clan list takes a page of clans");
        return;
    }
    // Adds to the rows already there, which is what paging relies on; a caller that wants a fresh
    // list calls Clear first. Null clans get no row.
    for (const ClanPtr& clan : page->Clans()) {
        engine::GameObject* row = clan ? NewRow() : nullptr;
        if (auto* card = row ? row->GetComponent<ClanListItemController>() : nullptr) card->Initialize(clan);
    }
}

void ClanListMemberController::Initialize(const ParamsPtr& params) {
    const auto page = std::dynamic_pointer_cast<ClanMembers>(params);
    if (!page) {
        engine::Log::Error("[clans] the member list takes a page of members");
        return;
    }
    for (const ProfilePtr& member : page->Members()) {
        engine::GameObject* row = member ? NewRow() : nullptr;
        if (auto* item = row ? row->GetComponent<ClanListMemberItemController>() : nullptr) item->Initialize(member);
    }
    // Turns the list on again after ClanMemberListService::Show has hidden it.
    Activate();
}

// ---- The founding form.

void ClanFormCreateOptionController::Initialize(const ParamsPtr& params) {
    // Assigned even when the cast fails, so a wrong parameter leaves the option without a value
    // and Select then raises nothing.
    m_StringParam = std::dynamic_pointer_cast<StringParam>(params);
    if (!m_StringParam) {
        engine::Log::Error("[clans] an insignia option takes its sprite's name");
        return;
    }
    SetPicture(Picture(), Find(m_StringParam->Param()));
    Activate();
}

void ClanFormCreateOptionController::Select() {
    if (m_StringParam) Raise(m_StringParam->Param());
}

SpritePtr ClanFormCreateIconController::Find(const std::string& id) const {
    const IconClanSprites* sprites = m_IconClanSprites.Get();
    return sprites ? sprites->FindById(id) : nullptr;
}

SpritePtr ClanFormCreateBackgroundController::Find(const std::string& id) const {
    const BackgroundSprites* sprites = m_BackgroundClanSprites.Get();
    return sprites ? sprites->FindById(id) : nullptr;
}

namespace {

// Null sprites are skipped before the counter moves, so the copies are numbered without gaps:
// sprites A, null, B give copies 1 and 2. A failed copy ends the loop, since the same template
// would be tried again for the rest.
template <typename Option>
void AddOptions(std::vector<engine::Ref<engine::GameObject>>& options, const engine::Ref<engine::GameObject>& original,
                const std::vector<SpritePtr>& sprites, const char* what) {
    std::size_t n = 0;
    for (const SpritePtr& sprite : sprites) {
        if (!sprite) continue;
        engine::GameObject* copy = CopyOf(original, ++n, what);
        if (!copy) return;
        options.emplace_back(copy);
        // The sprite's name serves twice: Initialize looks the picture up with it, and Select
        // raises it as the chosen value.
        if (auto* option = copy->GetComponent<Option>())
            option->Initialize(std::make_shared<StringParam>(sprite->name));
    }
}

}  // namespace

void ClanFormCreateController::Start() {
    if (const IconClanSprites* icons = m_IconClanSprites.Get())
        AddOptions<ClanFormCreateIconController>(m_Options, m_ClanFormCreateIcon, icons->m_Sprites, "an icon option");
    if (const BackgroundSprites* backgrounds = m_BackgroundClanSprites.Get())
        AddOptions<ClanFormCreateBackgroundController>(m_Options, m_ClanFormCreateBackground, backgrounds->m_Sprites,
                                                       "a background option");
}

void ClanFormCreateController::Create() { OnClanCreate.Invoke(); }

// Paired with OnDisable, so a disabled field reports nothing and enabling it again does not leave
// two listeners.
void ClanFormCreateNameController::OnEnable() {
    if (engine::InputField* input = m_ClanFormName.Get())
        input->OnValueChanged().AddListener(this, &ClanFormCreateNameController::Changed);
}

void ClanFormCreateNameController::OnDisable() {
    if (engine::InputField* input = m_ClanFormName.Get())
        input->OnValueChanged().RemoveListener(this, &ClanFormCreateNameController::Changed);
}

void ClanFormCreateNameController::Changed(const std::string& text) { OnClanNameChanged.Invoke(text); }

void ClanFormCreateRequirementsController::OnEnable() {
    if (engine::InputField* input = m_ClanMinTrophiesRequired.Get())
        input->OnValueChanged().AddListener(this, &ClanFormCreateRequirementsController::TrophiesChanged);
    if (engine::InputField* input = m_ClanMinLevelRequired.Get())
        input->OnValueChanged().AddListener(this, &ClanFormCreateRequirementsController::LevelChanged);
}

void ClanFormCreateRequirementsController::OnDisable() {
    if (engine::InputField* input = m_ClanMinTrophiesRequired.Get())
        input->OnValueChanged().RemoveListener(this, &ClanFormCreateRequirementsController::TrophiesChanged);
    if (engine::InputField* input = m_ClanMinLevelRequired.Get())
        input->OnValueChanged().RemoveListener(this, &ClanFormCreateRequirementsController::LevelChanged);
}

void ClanFormCreateRequirementsController::TrophiesChanged(const std::string& text) {
    // Without a listener the edit is neither sent nor kept in m_ClanRequirements.
    if (OnClanRequirementsChange.Empty()) return;
    const std::optional<std::int32_t> trophies = ParseDecimal(text);
    // Text that is not a whole number, such as an empty field or "1x", is ignored and the last
    // good value stays in force.
    if (!trophies) return;
    // The level comes from the requirements held so far: with level 3 and 100 trophies held,
    // typing 250 sends level 3 and 250.
    m_ClanRequirements = ClanRequirements(m_ClanRequirements.MinLevel(), *trophies);
    OnClanRequirementsChange.Invoke(m_ClanRequirements);
}

// The counterpart of TrophiesChanged. Both write to the same m_ClanRequirements, so the two fields
// can be filled in either order with the same result.
void ClanFormCreateRequirementsController::LevelChanged(const std::string& text) {
    if (OnClanRequirementsChange.Empty()) return;
    const std::optional<std::int32_t> level = ParseDecimal(text);
    if (!level) return;
    m_ClanRequirements = ClanRequirements(*level, m_ClanRequirements.MinTrophies());
    OnClanRequirementsChange.Invoke(m_ClanRequirements);
}

}  // namespace zk::Zentrik
