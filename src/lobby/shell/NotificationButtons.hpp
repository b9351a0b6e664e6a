#pragma once
// The lobby's menu buttons that tell the player something is waiting: an alert circle, or a circle with a
// count, and the button's active or inactive sprite. A verdict of "nothing" hides the circle, whatever it
// showed before. NotificationButtonHandler turns the loaded quests, rewards, heroes and shop answers into
// verdicts; the battle-pass, shop and ranked buttons and the chat badge stand beside it.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "engine/media/Animator.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Controller.hpp"
#include "heroes/GameModeData.hpp"
#include "profile/Profile.hpp"

namespace zk {

class QuestCollection;
class CategoryModeController;
class DependencyInjector;
namespace Zentrik {
class LevelRewardCollection;
class TrophyRoadRewardCollection;
class HeroesCollection;
class ShopDealCollection;
class ShopCategories;
}  // namespace Zentrik

class NotificationButtonController : public Controller {
public:
    engine::Ref<engine::Image> m_ButtonImage;
    // Either may be empty: the image then keeps its look.
    std::string m_ButtonActivedSprite;
    std::string m_ButtonUnactivedSprite;
    engine::Ref<engine::GameObject> m_CircleAlert;

    void SetActived();
    void SetUnactived();
    [[nodiscard]] bool AlertShown() const { return m_CircleAlert && m_CircleAlert->ActiveSelf(); }

protected:
    void ShowAlert(bool shown);
};

// Initialize(NativeTypeControllerParams<bool>): the circle and the active sprite exactly when true.
class AlertNotificationButtonController : public NotificationButtonController {
public:
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
    void Alert(bool on);
};

// Initialize([NativeTypeControllerParams<bool>, NativeTypeControllerParams<int>]): the circle with the count
// when true, hidden when false.
class CounterNotificationButtonController : public NotificationButtonController {
public:
    engine::Ref<engine::Text> m_CircleAlertCounter;
    using Controller::Initialize;
    void Initialize(const std::vector<ParamsPtr>& params) override;
    // The same verdict without records; a count below 1 is "nothing".
    void Counter(bool on, int count);
};

// Points of the battle pass gained in the period, or the time to the next reset once they are all in.
class BattlePassButtonController : public Controller {
public:
    engine::Ref<engine::Slider> m_Slider;
    engine::Ref<engine::Text> m_Counter;
    engine::Ref<engine::Text> m_ResetAtText;
    int m_MaxBattlePassPoints = 5;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;

protected:
    void Start() override;
};

// Turns loaded data into the buttons' verdicts. Each rule runs whenever its source reports.
class NotificationButtonHandler : public engine::Behaviour {
public:
    engine::Ref<CounterNotificationButtonController> m_QuestNotificationButtonController;
    engine::Ref<CounterNotificationButtonController> m_LevelRewardsNotificationButtonController;
    engine::Ref<CounterNotificationButtonController> m_TrophyRoadRewardsNotificationButtonController;
    engine::Ref<CounterNotificationButtonController> m_ShopNotificationButtonController;
    engine::Ref<AlertNotificationButtonController> m_HeroesNotificationButtonController;
    engine::Ref<AlertNotificationButtonController> m_ChangeModeNotificationButtonController;

    engine::Ref<NotificationButtonController> m_RankedNotificationButtonController;  // held, driven by nothing here
    // The scene's injector: the shop's ProductsFinder and the rewards' UnlockModeRewardsFinder.
    engine::Ref<DependencyInjector> m_DependencyInjector;

    void OnQuestsReceived(const std::shared_ptr<QuestCollection>& quests);
    void OnLevelRewardsReceved(const std::shared_ptr<Zentrik::LevelRewardCollection>& rewards);
    void OnTrophyRoadRewardsReceived(const std::shared_ptr<Zentrik::TrophyRoadRewardCollection>& rewards);
    void OnHeroesReceived(const std::shared_ptr<Zentrik::HeroesCollection>& heroes);
    void OnProductsReceived(const std::shared_ptr<Zentrik::ShopCategories>& products);
    // The shop's free products: counted when there are any; none leaves the button as it was.
    void OnFreeProductsReceived(int freeProducts);
    void OnProfileReceived(const std::shared_ptr<Profile>& /*profile*/) {}
    // The picker built its categories: the change-mode button shows whether a mode of them holds an unlock
    // reward that can be claimed now, and each category holding one gets its red dot. A failed fetch, or no
    // stored profile, leaves the buttons as they were.
    void OnChangeModeBuilded(const std::vector<CategoryModeDataPtr>& categories,
                             const std::vector<engine::Ref<CategoryModeController>>& widgets);
    // Fetches the shop's products through the injector's ProductsFinder, then OnProductsReceived.
    void GetShopProducts();
    void GetHeroes();
    void GetProfile() {}

    // The latest mode-reward check has ended (with a verdict or without one); for tests and the presenter.
    [[nodiscard]] bool ModeRewardCheckSettled() const { return m_ModeChecksRunning == 0; }
    [[nodiscard]] bool ShopCheckSettled() const { return m_ShopCheckSettled; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static engine::FireAndForget CheckShop(engine::Ref<NotificationButtonHandler> self);
    static engine::FireAndForget CheckModeRewards(engine::Ref<NotificationButtonHandler> self,
                                                  std::vector<CategoryModeDataPtr> categories,
                                                  std::vector<engine::Ref<CategoryModeController>> widgets);

    bool m_Listening = false;
    bool m_ShopCheckSettled = false;
    int m_ModeChecksRunning = 0;
};

// The shop button: the pending deals and whether one of them is free.
class ShopButtonController : public Controller {
public:
    engine::Ref<engine::Image> m_PendentDealsImage;
    engine::Ref<engine::Text> m_PendentDealsText;
    engine::Ref<engine::GameObject> m_PendentFreeDeal;
    using Controller::Initialize;
    void Initialize(const ParamsPtr& params) override;
};

// Counts chat messages that arrive while the lobby lives; an empty unread list clears it.
class ChatPopNotificationController : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> m_Animation;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Text> m_UnreadMessagesText;

    void OnChatMessage();
    // The unread messages as the chat lists them now.
    void SetUnread(int count);
    [[nodiscard]] int Unread() const { return m_UnredMessages; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show();
    int m_UnredMessages = 0;
};

}  // namespace zk
