/*
 * Builds the panels of the match HUD as child objects of one `hud` object: clock, countdowns,
 * feed, server notices, local feedback, player board and minimap. `AddMatchHudPanels` runs one
 * builder per group, and each builder creates the objects, adds the controllers and points the
 * controllers' fields at the widgets. Where a controller sits on an object of its own, that object
 * is inactive while it is wired and activated last, so that the controller starts with its fields
 * filled in. The countdowns, the board and the minimap attacher are handed back in
 * `MatchHudPanels`; the rest is reachable through the object tree alone.
 */
#include "content/scenes/MatchHudPanels.hpp"

#include <string>

#include "content/scenes/SceneParts.hpp"
#include "engine/Templates.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/ui/Minimap.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Widgets.hpp"
#include "lobby/shell/RankedWidgets.hpp"
#include "match/hud/FeedbackList.hpp"
#include "match/hud/LocalFeedbackController.hpp"
#include "match/hud/MatchEndingCountdown.hpp"
#include "match/hud/MatchFeed.hpp"
#include "match/hud/MatchStartCountdown.hpp"
#include "match/hud/anim/HudAnimations.hpp"
#include "match/hud/board/PlayerBoard.hpp"
#include "match/hud/minimap/MinimapMarkers.hpp"
#include "match/hud/widgets/MatchTimeIndicator.hpp"

namespace content {

using engine::GameObject;
using namespace parts;

namespace {

constexpr int kFeedLines = 5;
// Rows per column, not per board: with two columns a team match gets 10 rows.
constexpr int kTeamRows = 5;
// Also per column: without teams both columns are still built, which makes 24 rows.
constexpr int kAloneRows = 12;
constexpr float kMinimapRange = 30;

// Adds a new group on each call, so call it once per object. Alpha 0 leaves the object active but
// transparent, unlike an inactive panel, whose components do not run.
engine::CanvasGroup& Group(GameObject& object, float alpha) {
    auto& group = object.AddComponent<engine::CanvasGroup>();
    group.SetAlpha(alpha);
    return group;
}

// The component sits on the same object as its text, so `m_TimeText` and `m_TimeTextContent` both
// lead to one object. That object is switched off while the two fields are set and on again at the
// end.
void AddClock(GameObject& hud) {
    // The clock hides and shows its own object; it listens from its creation, whether shown or not.
    engine::Text& text = Label(hud, "Clock", "");
    GameObject& content = text.GetGameObject();
    content.SetActive(false);
    auto& clock = content.AddComponent<zk::MatchTimeIndicator>();
    clock.m_TimeText = &text;
    clock.m_TimeTextContent = &content;
    content.SetActive(true);
}

// Both countdown components go on `hud` itself and not on the panels they show, so hiding a panel
// does not stop its countdown. `panels.start` and `panels.ending` are filled here; the other two
// fields come from the return values of their builders.
void AddCountdowns(GameObject& hud, MatchHudPanels& panels) {
    GameObject& countdown = Panel(hud, "Countdown", false);
    panels.start = &hud.AddComponent<zk::MatchStartCountdown>();
    panels.start->m_Container = &countdown;
    panels.start->m_CountText = &Label(countdown, "Count", "3");
    panels.start->m_CountText->SetFontSize(64);
    panels.start->m_StartText = &Label(countdown, "Start", "Fight!");
    panels.start->m_StartText->SetEnabled(false);  // the countdown's toggle turns it on

    GameObject& ending = Panel(hud, "Ending", false);
    Label(ending, "Title", "The match ends in");
    panels.ending = &hud.AddComponent<zk::MatchEndingCountdown>();
    panels.ending->m_Container = &ending;
    panels.ending->m_CountText = &Label(ending, "Count", "");
}

// Creates a fixed set of lines, Line0 to Line4, and lists them in that order. Each line starts
// inactive, so activating the feed object at the end shows no empty lines.
void AddFeed(GameObject& hud) {
    GameObject& feedObject = GameObject::Create("Feed", &hud);
    feedObject.SetActive(false);
    auto& feed = feedObject.AddComponent<zk::MatchFeed>();
    for (int i = 0; i < kFeedLines; ++i) {
        engine::Text& line = Label(feedObject, ("Line" + std::to_string(i)).c_str(), "");
        line.GetGameObject().SetActive(false);
        feed.m_Lines.emplace_back(&line);
    }
    feedObject.SetActive(true);
}

// One line of the server's texts: its scale pulse takes a few seconds.
void BuildNoticeLine(GameObject& line) {
    // Must come before the animation is wired: the `GetComponent` call below looks this component
    // up again.
    line.AddComponent<engine::RectTransform>();
    auto& controller = line.AddComponent<zk::FeedbackItemController>();
    controller.m_Text = &line.AddComponent<engine::Text>();
    controller.m_CanvasGroup = &Group(line, 0);
    auto& pulse = line.AddComponent<zk::FeedbackAnimation>();
    pulse.rectTransform = line.GetComponent<engine::RectTransform>();
    pulse.showDuration1 = 0.15f;
    pulse.showDuration2 = 0.1f;
    pulse.waitBetweenAnimation = 3;
    controller.m_FeedbackAnimation = &pulse;
}

// Builds one line as a template and wires two controllers on the same object: the list that shows
// the notices and the network controller that holds a pointer to that list.
void AddNotices(GameObject& hud) {
    GameObject& notices = GameObject::Create("Notices", &hud);
    notices.SetActive(false);
    auto& list = notices.AddComponent<zk::FeedbackController>();
    engine::InstantiateOptions under;
    // The line is created under the inactive parent, so its components do not start before it is
    // switched off below. It therefore stays dormant when `notices` is activated.
    under.parent = &notices;
    GameObject* line = engine::Templates::InstantiateFrom("Line", BuildNoticeLine, under);
    // Creation can yield null; the list then keeps an unset template and the rest of the HUD is
    // still built.
    if (line) {
        line->SetActive(false);  // the template: the list copies it
        list.m_FeedbackItemTemplate = line->GetComponent<zk::FeedbackItemController>();
    }
    notices.AddComponent<zk::NetworkFeedbackController>().m_FeedbackController = &list;
    notices.SetActive(true);
}

// Adds the RectTransform along with the animation, so the object must not have been given one
// before. The caller stores the result in its item.
zk::BubbleUpAnimation& Bubble(GameObject& object) {
    auto& rect = object.AddComponent<engine::RectTransform>();
    auto& bubble = object.AddComponent<zk::BubbleUpAnimation>();
    bubble.m_RectTransform = &rect;
    bubble.m_AnimationOffsetPosition = {0, 100, 0};
    bubble.m_ScaleRange = {1, 1.5f};
    return bubble;
}

// A result item: hidden until its notice, its text in a child that the item shows.
template <typename Item>
Item& ResultItem(GameObject& feedback, const char* name, std::int32_t id, const char* text,
                 engine::Ref<GameObject> Item::*shown) {
    // Panel and child both start inactive, so the text appears once both have been activated.
    GameObject& object = Panel(feedback, name, false);
    auto& item = object.AddComponent<Item>();
    item.m_Id = id;
    GameObject& child = Panel(object, "Text", false);
    child.AddComponent<engine::Text>(text);
    // The caller names the field that receives the child. With
    // `&zk::GameWinFeedbackItem::m_GameWin` the child lands in `m_GameWin`, which lets one
    // function serve the win and the lose items.
    item.*shown = &child;
    return item;
}

void AddFeedback(GameObject& hud) {
    namespace id = zk::FeedbackItemId;
    GameObject& feedback = GameObject::Create("Feedback", &hud);
    feedback.SetActive(false);  // the items are listed before the controller's creation counts them
    auto& controller = feedback.AddComponent<zk::LocalFeedbackController>();

    // This item and the next two stay active with alpha 0, while the result and position items are
    // inactive panels.
    GameObject& killedByObject = GameObject::Create("KilledBy", &feedback);
    auto& killedBy = killedByObject.AddComponent<zk::KilledByLocalFeedbackItem>();
    killedBy.m_Id = id::KilledBy;
    killedBy.m_Text = &killedByObject.AddComponent<engine::Text>();
    killedBy.m_CanvasGroup = &Group(killedByObject, 0);
    killedBy.m_BubbleUpAnimation = &Bubble(killedByObject);

    GameObject& eliminatedObject = GameObject::Create("Eliminated", &feedback);
    auto& eliminated = eliminatedObject.AddComponent<zk::EliminatedLocalFeedbackItem>();
    eliminated.m_Id = id::Eliminated;
    eliminated.m_Text = &eliminatedObject.AddComponent<engine::Text>();
    eliminated.m_CanvasGroup = &Group(eliminatedObject, 0);
    eliminated.m_BubbleUpAnimation = &Bubble(eliminatedObject);
    auto& sound = eliminatedObject.AddComponent<engine::AudioSource>();
    // The item's object is active, so without this the activation of `feedback` at the end could
    // play the clip while the HUD is being built.
    sound.SetPlayOnAwake(false);
    sound.SetClip({"eliminated", 1.0f});
    eliminated.m_AudioSource = &sound;

    GameObject& streakObject = GameObject::Create("Streak", &feedback);
    auto& streak = streakObject.AddComponent<zk::KillerCounterFeedbackItem>();
    streak.m_Id = id::KillStreak;
    streak.m_CanvasGroup = &Group(streakObject, 0);
    // Each streak text has a group of its own inside the streak's group, and both start at alpha
    // 0. The text can thus be chosen separately from showing the item as a whole.
    auto streakGroup = [&streakObject](const char* name, const char* text) {
        GameObject& group = GameObject::Create(name, &streakObject);
        group.AddComponent<engine::Text>(text);
        return &Group(group, 0);
    };
    streak.m_DoubleKill = streakGroup("DoubleKill", "DOUBLE KILL");
    streak.m_TripleKill = streakGroup("TripleKill", "TRIPLE KILL");
    streak.m_MultipleKill = streakGroup("MultipleKill", "MULTIPLE KILL");

    GameObject& positionObject = Panel(feedback, "Position", false);
    auto& position = positionObject.AddComponent<zk::GamePositionalFeedbackItem>();
    position.m_Id = id::FinalPosition;
    // Each outcome is a separate inactive child, so one item can show whichever fits the final
    // position.
    auto place = [&positionObject](const char* name, const char* text) {
        GameObject& object = Panel(positionObject, name, false);
        object.AddComponent<engine::Text>(text);
        return &object;
    };
    position.m_FirstPlace = place("First", "1st place");
    position.m_SecondPlace = place("Second", "2nd place");
    position.m_ThirdPlace = place("Third", "3rd place");
    position.m_GameLoose = place("Lost", "Out of the podium");
    position.m_Tie = place("Tie", "Tie");

    // The casts give the braced list a single element type, since the items are of different
    // classes. The four result items are created while the list is evaluated, left to right, so
    // they come after Position in the object tree although Win and Lose precede it in `m_Items`.
    // The win and lose classes serve twice each, told apart by their id: `MatchWon` and
    // `RoundWon`, for example.
    for (zk::LocalFeedbackItem* item :
         {static_cast<zk::LocalFeedbackItem*>(&killedBy), static_cast<zk::LocalFeedbackItem*>(&eliminated),
          static_cast<zk::LocalFeedbackItem*>(&streak),
          static_cast<zk::LocalFeedbackItem*>(&ResultItem<zk::GameWinFeedbackItem>(
              feedback, "Win", id::MatchWon, "Victory!", &zk::GameWinFeedbackItem::m_GameWin)),
          static_cast<zk::LocalFeedbackItem*>(&ResultItem<zk::GameLooseFeedbackItem>(
              feedback, "Lose", id::MatchLost, "Defeat", &zk::GameLooseFeedbackItem::m_GameLoose)),
          static_cast<zk::LocalFeedbackItem*>(&position),
          static_cast<zk::LocalFeedbackItem*>(&ResultItem<zk::GameWinFeedbackItem>(
              feedback, "RoundWin", id::RoundWon, "Round won", &zk::GameWinFeedbackItem::m_GameWin)),
          static_cast<zk::LocalFeedbackItem*>(&ResultItem<zk::GameLooseFeedbackItem>(
              feedback, "RoundLose", id::RoundLost, "Round lost", &zk::GameLooseFeedbackItem::m_GameLoose))})
        controller.m_Items.emplace_back(item);
    feedback.SetActive(true);
}

// A pre-made row of the board, parked in its column's pool.
zk::PlayerBoardItemController& BoardRow(GameObject& pool, int index, zk::PlayerBoardItemStatus start) {
    // `index` only makes the name distinct within the pool, such as Row0 and Row1. `start` is the
    // status the row holds before a player is assigned to it.
    GameObject& row = GameObject::Create("Row" + std::to_string(index), &pool);
    auto& item = row.AddComponent<zk::PlayerBoardItemController>();
    item.m_CanvasGroup = &Group(row, 1);
    item.m_PlayerBoardItemStatus = start;
    item.m_Nickname = &Label(row, "Nickname", "");
    item.m_PlayerLevel = &Label(row, "Level", "");
    item.m_Kills = &Label(row, "Kills", "0");
    item.m_Deaths = &Label(row, "Deaths", "0");
    item.m_Damage = &Label(row, "Damage", "0");
    item.m_FlagImage = &GameObject::Create("Flag", &row).AddComponent<engine::Image>();
    // One flag sprite per status. The pairs are written status first, but the settings entry takes
    // the sprite first.
    for (auto [status, sprite] : {std::pair{zk::PlayerBoardItemStatus::MATE, "flag_mate"},
                                  std::pair{zk::PlayerBoardItemStatus::ENEMY, "flag_enemy"},
                                  std::pair{zk::PlayerBoardItemStatus::DEATH, "flag_death"},
                                  std::pair{zk::PlayerBoardItemStatus::NEUTRAL, "flag_neutral"}})
        item.m_PlayerBoardItemFlagStatusSettings.push_back({sprite, status});
    GameObject& badgeObject = GameObject::Create("Badge", &row);
    auto& badge = badgeObject.AddComponent<zk::PlayerBadgeController>();
    badge.m_BadgeImage = &badgeObject.AddComponent<engine::Image>();
    badge.m_DefaultBadgeSprite = "badge_default";
    item.m_PlayerBadgeController = &badge;
    item.m_PlayerAvatar = &GameObject::Create("Avatar", &row).AddComponent<engine::Image>();
    GameObject& verified = Panel(row, "Verified", false);
    verified.AddComponent<engine::Text>("verified");
    item.m_Verified = &verified;
    item.m_DeathIconImage = &GameObject::Create("DeathIcon", &row).AddComponent<engine::Image>("icon_dead");
    item.m_DeathOverlayImage = &GameObject::Create("DeathOverlay", &row).AddComponent<engine::Image>("overlay_dead");
    return item;
}

// Makes a column with two holders: Rows, the list's container, which starts empty, and the
// inactive Pool, which holds the ready rows. The template lies in the pool too but is not listed
// with the rows: with `rows` at 5, Pool has six children and the list five entries.
zk::PlayerBoardListItemController& BoardColumn(GameObject& panel, const char* name, int rows,
                                               zk::PlayerBoardItemStatus start) {
    GameObject& column = GameObject::Create(name, &panel);
    auto& list = column.AddComponent<zk::PlayerBoardListItemController>();
    list.m_Container = &GameObject::Create("Rows", &column);
    GameObject& pool = Panel(column, "Pool", false);
    list.m_PlayerBoardPoolItemTransform = &pool;
    list.m_ItemTemplate = &Panel(pool, "RowTemplate", false);
    for (int i = 0; i < rows; ++i) list.m_ListIteamControllerPool.emplace_back(&BoardRow(pool, i, start));
    return list;
}

zk::PlayerBoardController& AddBoard(GameObject& hud, const MatchHudOptions& options) {
    GameObject& holder = GameObject::Create("PlayerBoard", &hud);
    holder.SetActive(false);
    // The panel is hidden separately from its holder: the controllers sit on the holder and keep
    // running while the board is closed.
    GameObject& panel = Panel(holder, "Panel", false);
    Label(panel, "Title", "Players");
    const int rows = options.teams ? kTeamRows : kAloneRows;
    auto& board = holder.AddComponent<zk::PlayerBoardController>();
    board.m_PlayerBoard = &panel;
    board.m_Teams = options.teams;
    board.m_BattleRoyale = options.battleRoyale;
    board.m_ListIteamControllerTeamA = &BoardColumn(panel, "TeamA", rows, zk::PlayerBoardItemStatus::MATE);
    board.m_ListIteamControllerTeamB = &BoardColumn(panel, "TeamB", rows, zk::PlayerBoardItemStatus::ENEMY);
    // Taken from the list controllers, so both columns must exist by now; these are the column
    // objects themselves, not their row containers.
    board.m_TeamA = &board.m_ListIteamControllerTeamA->GetGameObject();
    board.m_TeamB = &board.m_ListIteamControllerTeamB->GetGameObject();
    holder.AddComponent<zk::NetworkPlayerBoardController>().m_PlayerBoardController = &board;
    holder.SetActive(true);
    return board;
}

// The object ends up active with its canvas disabled, so the attacher and the marker list run
// while the map is not drawn. The map gets its canvas and range before the activation.
zk::MinimapAttacherMonitor& AddMinimap(GameObject& hud) {
    GameObject& object = GameObject::Create("Minimap", &hud);
    object.SetActive(false);
    auto& canvas = object.AddComponent<engine::Canvas>();
    canvas.SetEnabled(false);  // until the map follows the local character
    auto& map = object.AddComponent<engine::MinimapView>();
    map.SetCanvas(&canvas);
    map.SetRange(kMinimapRange);
    auto& attacher = object.AddComponent<zk::MinimapAttacherMonitor>();
    attacher.m_MiniMap = &map;
    auto& list = object.AddComponent<zk::MinimapMarkerList>();
    list.m_Text = &Label(object, "Markers", "no markers");
    object.SetActive(true);
    return attacher;
}

}  // namespace

// Call it once per `hud`, as each call adds a complete new set of panels. The returned fields
// point at components on `hud` and its children, so they are of use only while those objects
// exist.
MatchHudPanels AddMatchHudPanels(GameObject& hud, const MatchHudOptions& options) {
    MatchHudPanels panels;
    AddClock(hud);
    AddCountdowns(hud, panels);
    AddFeed(hud);
    AddNotices(hud);
    AddFeedback(hud);
    panels.board = &AddBoard(hud, options);
    panels.minimap = &AddMinimap(hud);
    return panels;
}

}  // namespace content
