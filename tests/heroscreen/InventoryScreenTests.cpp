// The lobby's inventory tab against the local backend: the owned items as tiles with one selected at a time, the
// detail panel, a box opened through the lobby's box opener with the grid rebuilt from a fresh read, the empty
// inventory, and failed reads shown as an error with a retry (never as an empty inventory).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/scenes/InventoryScreen.hpp"
#include "engine/ui/Widgets.hpp"
#include "heroes/OpenBoxService.hpp"
#include "heroes/inventory/InventoryScreen.hpp"
#include "heroscreen/ScreenFixture.hpp"

namespace {

using engine::GameObject;

class InventoryScreenTest : public heroscreen::ScreenFixture {
protected:
    // The page is built while inactive and switched on only when BuildInventoryScreen has
    // returned. The wait then spans the read and its drawing, so a test can look at the screen
    // straight afterwards. Anything a test changes in the backend's state must therefore come
    // before this call.
    void OpenScreen() {
        page = &scene->CreateGameObject("Inventory");
        page->SetActive(false);
        content::BuildInventoryScreen(*page, *services, *injector);
        page->SetActive(true);
        service = page->GetComponentInChildren<zk::InventoryService>();
        ASSERT_TRUE(service);
        ASSERT_TRUE(UntilIo([this] { return Settled(); })) << "the inventory read never ended";
    }

    // The read has ended and shown its outcome.
    bool Settled() const {
        // Loading() turning false is not enough on its own: one of the three outcomes (tiles, the
        // empty text or the error) must be visible too.
        return !service->Loading() && (!Tiles().empty() || Part("Empty").ActiveSelf() || Part("Error").ActiveSelf());
    }

    // Keeps the tiles a player would see: with an item set, not marked for destruction, and active
    // along with their parents. Without the IsDestroying() check, tiles already given up by a
    // rebuild could still be counted.
    std::vector<zk::InventoryItemController*> Tiles() const {
        std::vector<zk::InventoryItemController*> shown;
        for (zk::InventoryItemController* tile : page->GetComponentsInChildren<zk::InventoryItemController>(true))
            if (tile->m_InventoryItem && !tile->IsDestroying() && tile->GetGameObject().ActiveInHierarchy())
                shown.push_back(tile);
        return shown;
    }

    // Walks the tree afresh on each call and gives null when no visible tile has the id. Look a
    // tile up again after a rebuild instead of keeping the pointer.
    zk::InventoryItemController* Tile(std::int32_t itemId) const {
        for (zk::InventoryItemController* tile : Tiles())
            if (tile->m_InventoryItem->ItemId() == itemId) return tile;
        return nullptr;
    }

    GameObject& Part(const std::string& path) const {
        GameObject* found = Child(*page, "InventoryScreen/" + path);
        EXPECT_TRUE(found) << path;
        return *found;
    }

    // Asks the backend's own state, not the screen, so it is the independent number the tiles are
    // compared with. It changes as soon as the server consumes or grants an item.
    std::size_t Owned() const { return state->Inventory(user)->items.size(); }

    GameObject* page = nullptr;
    zk::InventoryService* service = nullptr;
};

TEST_F(InventoryScreenTest, ShowsTheOwnedItemsWithOneSelectedAtATime) {
    OpenScreen();
    ASSERT_EQ(Tiles().size(), Owned());
    ASSERT_TRUE(Tile(28) && Tile(7));
    EXPECT_EQ(Tile(28)->m_ItemAmount->GetText(), "3") << "a whole amount shows without decimals";
    EXPECT_FALSE(Part("Empty").ActiveSelf());
    EXPECT_FALSE(Part("Error").ActiveSelf());
    EXPECT_FALSE(Part("Details").ActiveSelf());

    Tile(28)->Select();
    Tile(7)->Select();
    // Counting over the whole grid catches a first tile that stays marked after the second is
    // selected.
    int selected = 0;
    for (zk::InventoryItemController* tile : Tiles()) selected += tile->ShowsSelected() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(Tile(7)->ShowsSelected());

    auto* panel = Part("Details").GetComponent<zk::InventoryItemShowcaseController>();
    EXPECT_TRUE(Part("Details").ActiveSelf());
    EXPECT_EQ(panel->GetInventoryItem()->ItemId(), 7);
    EXPECT_TRUE(panel->m_ButtonOpenPrize->ActiveSelf()) << "a box can be opened";
    EXPECT_FALSE(panel->m_ButtonClaimPrize->ActiveSelf());
    // Going back to the first item shows that the panel hides the open button it had just shown
    // for the box.
    Tile(28)->Select();
    EXPECT_FALSE(panel->m_ButtonOpenPrize->ActiveSelf()) << "a ticket has neither button";
    EXPECT_FALSE(panel->m_ButtonClaimPrize->ActiveSelf());
    EXPECT_EQ(panel->m_ItemAmount->GetText(), "3");
}

TEST_F(InventoryScreenTest, OpeningABoxRebuildsTheGridFromAFreshRead) {
    AddRevealOverlays();
    ASSERT_TRUE(Until([] { return static_cast<bool>(zk::OpenBoxService::Instance); }));
    OpenScreen();
    const std::size_t before = Tiles().size();
    zk::InventoryItemController* box = Tile(7);
    ASSERT_TRUE(box);
    // A Ref turns false once its tile is destroyed, which a raw pointer could not tell.
    engine::Ref<zk::InventoryItemController> oldTile(box);
    box->Select();
    // Forgets the read made by OpenScreen(), so the single GET awaited below can only be the fresh
    // one.
    backend.ClearRequests();
    auto* panel = Part("Details").GetComponent<zk::InventoryItemShowcaseController>();
    Part("Details/Open").GetComponent<engine::Button>()->OnClick().Invoke();
    ASSERT_TRUE(UntilIo([&] {
        // The counts must be exactly one: a second open or a second read would keep this condition
        // false until the wait gives up.
        return Count("POST", "/box/open") == 1 && Count("GET", "/inventory") == 1 && !service->Loading() &&
               !Tiles().empty();
    })) << "the grid was not rebuilt after the box opened";
    EXPECT_FALSE(oldTile) << "the old tiles are destroyed first";
    EXPECT_EQ(Tiles().size(), Owned());
    EXPECT_FALSE(Tile(7)) << "the opened box is gone";
    // The box leaves and its contents arrive, so the number may rise. With 5 tiles before, up to
    // 14 items would pass.
    EXPECT_LT(Owned(), before + 10);
    EXPECT_FALSE(panel->GetGameObject().ActiveSelf());
}

TEST_F(InventoryScreenTest, AnEmptyInventoryShowsTheEmptyText) {
    // Takes the front item until none is left, reading the list again each time because consuming
    // changes it. The ASSERT also ends the loop if an item is refused, which would otherwise
    // repeat forever.
    while (Owned() > 0)
        ASSERT_EQ(state->ConsumeItem(user, state->Inventory(user)->items.front().index),
                  localbackend::ConsumeResult::Consumed);
    OpenScreen();
    EXPECT_TRUE(Tiles().empty());
    EXPECT_TRUE(Part("Empty").ActiveSelf());
    EXPECT_FALSE(Part("Error").ActiveSelf());
}

TEST_F(InventoryScreenTest, AFailedReadIsAnErrorWithARetryNeverAnEmptyInventory) {
    struct Case {
        const char* what;
        std::function<void(localbackend::LocalBackend&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"a proxy error page",
         [](localbackend::LocalBackend& b) { b.ScriptFault("GET", "/inventory", localbackend::Fault::HtmlError502); }},
        {"a connection cut mid-answer",
         [](localbackend::LocalBackend& b) { b.ScriptFault("GET", "/inventory", localbackend::Fault::CloseMidBody); }},
        {"an answer that does not read",
         [](localbackend::LocalBackend& b) {
             // The status says success but the JSON array is cut off, so the failure shows only
             // when the body is parsed.
             b.Script("GET", "/inventory", localbackend::Response::Json(200, "[1,"));
         }},
        {"a server error",
         [](localbackend::LocalBackend& b) {
             b.Script("GET", "/inventory",
                      localbackend::Response::Json(500, R"({"statusCode": 500, "message": "down"})"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt(backend);
        OpenScreen();
        EXPECT_TRUE(Part("Error").ActiveSelf());
        EXPECT_FALSE(Part("Empty").ActiveSelf()) << "a failed read is not an empty inventory";
        EXPECT_TRUE(Tiles().empty());
        EXPECT_TRUE(Logged("[inventory] the inventory did not load"));

        // The retry has to meet the real backend, not a scripted failure that is still in place.
        backend.ClearScripts();
        Part("Error/Retry").GetComponent<engine::Button>()->OnClick().Invoke();
        // Settled() would also accept the error or the empty text, so this wait asks for tiles.
        ASSERT_TRUE(UntilIo([this] { return !service->Loading() && !Tiles().empty(); })) << "the retry showed nothing";
        EXPECT_FALSE(Part("Error").ActiveSelf());
        EXPECT_EQ(Tiles().size(), Owned());
        // The page goes at the end of the frame, so one frame runs before the next case builds its
        // own.
        engine::Destroy(page);
        Frames(1);
    }
}

}  // namespace
