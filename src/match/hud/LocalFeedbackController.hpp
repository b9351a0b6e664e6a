#pragma once
// The HUD's local feedback: items, each of one id, shown with the data of the global bus event
// "OnLocalFeedback" (int id, LocalFeedbackItemDataPtr) and closed by "OnCloseFeedback" (int id).
//
// The controller hands a notice to every item of its id, in list order, that is available; a busy item skips
// it. The match HUD's items:
//   KilledByLocalFeedbackItem    (id 0) the killer's message, bubbling up; busy until the bubble ends
//   EliminatedLocalFeedbackItem  (id 1) the victim's message with a sound, bubbling up; busy until it ends
//   KillerCounterFeedbackItem    (id 5) double, triple or multiple kill for 3 s; a streak below 2 shows nothing
//   GameWinFeedbackItem, GameLooseFeedbackItem (ids 2, 3, 6, 7) the result object, shown until closed
//   GamePositionalFeedbackItem   (id 4) the place object of the final position, shown until closed
// The base item is a plain text item: its m_Message, with a place or a streak after it, or the message of a
// record naming a player; it is busy while it holds data.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/ui/Widgets.hpp"
#include "framework/Core.hpp"
#include "match/hud/LocalFeedbackItemData.hpp"

namespace zk {

class BubbleUpAnimation;

class LocalFeedbackItem : public Core {
public:
    // Designer-set.
    std::int32_t m_Id = 0;
    engine::Ref<engine::Text> m_Text;
    std::string m_Message;

    [[nodiscard]] bool IsId(std::int32_t id) const { return m_Id == id; }
    virtual void Initialize(const LocalFeedbackItemDataPtr& data);
    virtual void Deinitialize();
    [[nodiscard]] virtual bool IsAvailable() const { return !m_Data; }

    [[nodiscard]] const LocalFeedbackItemDataPtr& Data() const { return m_Data; }

private:
    LocalFeedbackItemDataPtr m_Data;
};

// The message of a record naming a player; empty for any other record (never the previous notice's text).
std::string PlayerMessageOf(const LocalFeedbackItemDataPtr& data);

// A notice naming another player that bubbles up; busy until its bubble ends or it is closed.
class BubbleFeedbackItem : public LocalFeedbackItem {
public:
    engine::Ref<BubbleUpAnimation> m_BubbleUpAnimation;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

    void Deinitialize() override;
    [[nodiscard]] bool IsAvailable() const override { return m_Available; }

protected:
    // Hidden and free again.
    void Free();
    bool m_Available = true;
};

class KilledByLocalFeedbackItem : public BubbleFeedbackItem {
public:
    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void OnAnimationEnd();
};

class EliminatedLocalFeedbackItem : public BubbleFeedbackItem {
public:
    engine::Ref<engine::AudioSource> m_AudioSource;

    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void OnAnimationEnd();
};

class KillerCounterFeedbackItem : public LocalFeedbackItem {
public:
    engine::Ref<engine::CanvasGroup> m_DoubleKill;
    engine::Ref<engine::CanvasGroup> m_TripleKill;
    engine::Ref<engine::CanvasGroup> m_MultipleKill;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void Deinitialize() override;
    [[nodiscard]] bool IsAvailable() const override { return m_Available; }
    void Hide();
    void OnEndAnimation() { Hide(); }

protected:
    // Creation: "Hide" may be invoked by name.
    void Awake() override;

private:
    bool m_Available = true;
};

class GameWinFeedbackItem : public LocalFeedbackItem {
public:
    engine::Ref<engine::GameObject> m_GameWin;
    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void Deinitialize() override;
    [[nodiscard]] bool IsAvailable() const override { return true; }
};

class GameLooseFeedbackItem : public LocalFeedbackItem {
public:
    engine::Ref<engine::GameObject> m_GameLoose;
    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void Deinitialize() override;
    [[nodiscard]] bool IsAvailable() const override { return true; }
};

class GamePositionalFeedbackItem : public LocalFeedbackItem {
public:
    engine::Ref<engine::GameObject> m_FirstPlace, m_SecondPlace, m_ThirdPlace, m_GameLoose, m_Tie;
    void Initialize(const LocalFeedbackItemDataPtr& data) override;
    void Deinitialize() override;
    [[nodiscard]] bool IsAvailable() const override { return true; }
};

class LocalFeedbackController : public Core {
public:
    // Designer-set; items added after creation are not dispatched to.
    std::vector<engine::Ref<LocalFeedbackItem>> m_Items;

    // Every available item of the id takes the data; an empty data is refused with an error line.
    void OnLocalFeedback(std::int32_t id, const LocalFeedbackItemDataPtr& data);
    // Every item of the id is deinitialised.
    void OnCloseFeedback(std::int32_t id);

protected:
    // Creation: counts the items and listens to the two bus events until destruction.
    void Awake() override;
    // Destruction: stops listening.
    void OnDestroy() override;

private:
    std::size_t m_ItemsLength = 0;
    engine::EventToken m_FeedbackToken = 0;
    engine::EventToken m_CloseToken = 0;
};

}  // namespace zk
