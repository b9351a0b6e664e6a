/*
 * Implements the state rules of the UI widgets: what each value may be, when listeners are told,
 * and why a widget cannot be seen or clicked. A changed value is first constrained, then compared
 * with the stored one, then stored, and listeners run last, so they see the new state. Visibility
 * and clickability are worked out on demand by walking from the widget's object up through its
 * parents, and an empty reason string means that nothing stands in the way. Toggles in a group
 * reach into each other's state through the group, and a dropdown pushes its choice into its
 * caption widgets. Listeners may change widgets while they run, which is why some values and lists
 * are copied before a notice.
 */
#include "engine/ui/Widgets.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/Log.hpp"
#include "engine/Scene.hpp"

namespace engine {

namespace {

// The first enabled CanvasGroup on g or above it for which `refuses` holds, honouring ignoreParentGroups.
template <typename Pred>
const CanvasGroup* RefusingGroup(const GameObject& g, Pred refuses) {
    for (const GameObject* o = &g; o; o = o->Parent()) {
        // A group that ignores its parents is still asked itself, and so are the other groups on
        // the same object; the climb ends after that object. Disabled groups neither refuse nor
        // stop the climb.
        bool stop = false;
        for (const auto& c : o->Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->Enabled() || group->IsDestroying()) continue;
            if (refuses(*group)) return group;
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) break;
    }
    return nullptr;
}

const CanvasGroup* GroupNotInteractable(const GameObject& g) {
    return RefusingGroup(g, [](const CanvasGroup& group) { return !group.Interactable(); });
}

// Non-null names a group that lets clicks pass through it, which BlockedReason reports as a reason
// against clicking.
const CanvasGroup* GroupBlockingNoRaycasts(const GameObject& g) {
    return RefusingGroup(g, [](const CanvasGroup& group) { return !group.BlocksRaycasts(); });
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool LogIfNaN(float value, const Widget& widget, const char* what) {
    // True tells the caller to drop the value. NaN has to be caught early: std::clamp would let it
    // through, and since it equals nothing, each later comparison would look like a change.
    // Infinities pass and are clamped by the callers that have finite bounds.
    if (!std::isnan(value)) return false;
    Log::Error(std::string("[ui] ") + WidgetKindName(widget.Kind()) + " " + Quoted(widget.Path()) + ": " + what +
               " NaN ignored");
    return true;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once.
std::size_t CodePoints(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The code point that starts at text[i], and its length in bytes. A byte that starts no well-formed
// sequence stands alone, read as its own value.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t i) {
    // The index must lie inside the text. The lead byte gives the length and the top bits of the
    // value, and each continuation byte adds six bits. For E2 82 AC the value goes 0x2, 0x82,
    // 0x20AC and the length is 3.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        value = lead & 0x07u;
    } else if (lead >= 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
    }
    // Covers stray continuation bytes, leads from 0xF8 up (which took the three-byte branch above)
    // and sequences cut off by the end of the text. The length of 1 lets the caller move on past
    // the bad byte.
    if (length == 1 || lead >= 0xF8 || i + length > text.size()) return {lead, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {lead, 1};
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

// false for a value that is no Unicode scalar value (nothing is appended).
bool AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form. Below, the value is split into
    // six-bit pieces from the top: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

// Plain ASCII tests, independent of the locale. Applied byte by byte, they reject every byte of a
// multi-byte UTF-8 character.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string FirstLabel(const GameObject& g) {
    const Text* label = g.GetComponentInChildren<Text>();
    return label ? label->GetText() : std::string();
}

}  // namespace

const char* WidgetKindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Text:
            return "Text";
        case WidgetKind::Image:
            return "Image";
        case WidgetKind::Button:
            return "Button";
        case WidgetKind::Toggle:
            return "Toggle";
        case WidgetKind::Slider:
            return "Slider";
        case WidgetKind::InputField:
            return "InputField";
        case WidgetKind::Dropdown:
            return "Dropdown";
        case WidgetKind::ScrollRect:
            return "ScrollRect";
    }
    // Reached just for a value outside the enumerators, so callers can build strings from the
    // result without a null test.
    return "Widget";
}

std::string FormatFloat(float value) {
    // std::to_chars writes the shortest text that reads back as the same float, with a point
    // whatever the locale: 0.1f gives "0.1". That form fits easily in 32 characters, so the error
    // code is not tested.
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// ---- CanvasGroup ----

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) {
        Log::Error("[ui] CanvasGroup " + Quoted(GetGameObject().Path()) + ": alpha NaN ignored");
        return;
    }
    // Values below the range end at exactly 0, which HiddenReason treats as hiding everything
    // under the group: -0.5 hides just as 0 does.
    m_Alpha = std::clamp(alpha, 0.0f, 1.0f);
}

// ---- Widget ----

std::string Widget::Path() const { return GetGameObject().Path(); }

bool Widget::IsVisible() const { return HiddenReason().empty(); }

bool Widget::IsClickable() const { return BlockedReason().empty(); }

// Returns the first obstacle found, so the order of the tests decides which one is named when
// several apply. Screen position, size and being covered by other widgets are not considered.
std::string Widget::HiddenReason() const {
    const GameObject& g = GetGameObject();
    const char* kind = WidgetKindName(Kind());
    if (IsDestroying()) return std::string("the ") + kind + " is being destroyed";
    if (!g.GetScene() || !g.GetScene()->IsLoaded()) return Quoted(g.Path()) + " is not in a loaded scene";
    // Activity is checked on the whole parent chain, since one inactive ancestor hides everything
    // below it. The message names that ancestor and not the widget.
    for (const GameObject* o = &g; o; o = o->Parent()) {
        if (!o->ActiveSelf()) return Quoted(o->Path()) + " is inactive";
        if (o->IsDestroying()) return Quoted(o->Path()) + " is being destroyed";
    }
    if (!Enabled()) return std::string("the ") + kind + " on " + Quoted(g.Path()) + " is disabled";
    bool groupsIgnored = false;
    for (const GameObject* o = &g; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (const auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->IsDestroying()) {
                if (!canvas->Enabled()) return "the Canvas on " + Quoted(o->Path()) + " is disabled";
            }
        }
        // The climb goes on after a group that ignores its parents, because a disabled Canvas
        // higher up still hides the widget. Just the alpha tests are skipped from the next parent
        // upwards.
        if (groupsIgnored) continue;
        for (const auto& c : o->Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->Enabled() || group->IsDestroying()) continue;
            if (group->Alpha() <= 0.0f) return "the CanvasGroup on " + Quoted(o->Path()) + " has alpha 0";
            groupsIgnored = groupsIgnored || group->IgnoreParentGroups();
        }
    }
    return {};
}

// A click needs visibility, interactability and raycasts, tested in that order. The text is empty
// when all three hold, which is what IsClickable tests.
std::string Widget::BlockedReason() const {
    std::string hidden = HiddenReason();
    if (!hidden.empty()) return hidden;
    const GameObject& g = GetGameObject();
    if (!IsInteractable()) {
        // IsInteractable does not say what refused, so the group is looked up again for the
        // message. If the widget's own flag is off as well, the group is the one named.
        if (const CanvasGroup* group = GroupNotInteractable(g))
            return "the CanvasGroup on " + Quoted(group->GetGameObject().Path()) + " is not interactable";
        return std::string("the ") + WidgetKindName(Kind()) + " on " + Quoted(g.Path()) + " is not interactable";
    }
    if (const CanvasGroup* group = GroupBlockingNoRaycasts(g))
        return "the CanvasGroup on " + Quoted(group->GetGameObject().Path()) + " blocks no raycasts";
    return {};
}

// ---- Image ----

void Image::SetFillAmount(float amount) {
    if (LogIfNaN(amount, *this, "fill amount")) return;
    m_FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

std::string Image::DisplayDetail() const {
    // A full image has no detail at all; a quarter-filled one gives "fill 0.25".
    return m_FillAmount < 1.0f ? "fill " + FormatFloat(m_FillAmount) : std::string();
}

// ---- Selectable ----

bool Selectable::IsInteractable() const { return m_Interactable && !GroupNotInteractable(GetGameObject()); }

// ---- Button ----

bool Button::Click() {
    // A hidden or blocked button refuses without running its listeners.
    if (!IsClickable()) return false;
    m_OnClick.Invoke();
    return true;
}

std::string Button::DisplayValue() const { return FirstLabel(GetGameObject()); }

// ---- ToggleGroup ----

bool ToggleGroup::AnyTogglesOn() const {
    // Members are held as Refs that can become empty, so each one is tested before use.
    return std::any_of(m_Toggles.begin(), m_Toggles.end(), [](const Ref<Toggle>& t) { return t && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : m_Toggles)
        if (t && t->IsOn()) out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) { TurnOthersOff(nullptr, notify); }

void ToggleGroup::Register(Toggle* toggle) {
    // Empty references are swept out here and in Unregister, so the list does not grow with
    // toggles that are gone. The search below keeps a toggle from being listed twice.
    std::erase_if(m_Toggles, [](const Ref<Toggle>& t) { return !t; });
    if (std::find(m_Toggles.begin(), m_Toggles.end(), toggle) == m_Toggles.end()) m_Toggles.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(m_Toggles, [toggle](const Ref<Toggle>& t) { return !t || t == toggle; });
}

// A null keep switches every member off. The flag is written directly and not through Toggle::Set,
// whose rule of keeping the last toggle on would otherwise stop SetAllTogglesOff.
void ToggleGroup::TurnOthersOff(Toggle* keep, bool notify) {
    // A snapshot: listeners may change the group while the notices run.
    std::vector<Ref<Toggle>> members = m_Toggles;
    for (auto& ref : members) {
        // Fetched afresh for each member, because an earlier listener may have removed this toggle
        // or switched it off already.
        Toggle* t = ref.Get();
        if (!t || t == keep || !t->m_IsOn) continue;
        t->m_IsOn = false;
        if (notify) t->m_OnValueChanged.Invoke(false);
    }
}

// ---- Toggle ----

void Toggle::SetGroup(ToggleGroup* group) {
    // The old group has to let go first, so the toggle is not a member of two groups. A null group
    // just detaches it.
    if (ToggleGroup* old = m_Group.Get()) old->Unregister(this);
    m_Group = group;
    if (!group) return;
    group->Register(this);
    // A toggle that joins while on wins over the members already on, and they go off without
    // notices.
    if (m_IsOn) group->TurnOthersOff(this, false);
}

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = m_Group.Get();
    const bool grouped = group && group->Enabled();
    if (!on && m_IsOn && grouped && !group->AllowSwitchOff()) {
        // The group's last toggle on stays on.
        auto active = group->ActiveToggles();
        // With A alone on, switching A off is refused. With A and B both on, B makes the test fail
        // and A may go off.
        if (std::all_of(active.begin(), active.end(), [this](Toggle* t) { return t == this; })) return;
    }
    if (m_IsOn == on) return;
    m_IsOn = on;
    // The others go off before this toggle's own listeners run, so those find the group settled.
    // In a switch from A to B, A's notice of false comes before B's notice of true.
    if (on && grouped) group->TurnOthersOff(this, notify);
    if (notify) m_OnValueChanged.Invoke(on);
}

bool Toggle::Click() {
    if (!IsClickable()) return false;
    // The result tells that the toggle could be clicked; whether its state changed is not
    // reported.
    SetIsOn(!m_IsOn);
    return true;
}

std::string Toggle::DisplayDetail() const { return FirstLabel(GetGameObject()); }

// ---- Slider ----

float Slider::Constrain(float value) const {
    // The minimum may be set above the maximum, and std::clamp requires its bounds in order, so
    // they are sorted first.
    const float lo = std::min(m_Min, m_Max);
    const float hi = std::max(m_Min, m_Max);
    float v = std::clamp(value, lo, hi);
    // Rounding can leave the range, hence the second clamp: with a maximum of 2.5, the value 2.5
    // rounds to 3 and comes back to 2.5. A fractional bound therefore wins over wholeness.
    if (m_WholeNumbers) v = std::clamp(std::round(v), lo, hi);
    return v;
}

void Slider::Set(float value, bool notify) {
    if (LogIfNaN(value, *this, "value")) return;
    float constrained = Constrain(value);
    // Compared after constraining, so pushing a slider further past its end sends no notice.
    if (constrained == m_Value) return;
    m_Value = constrained;
    if (notify) m_OnValueChanged.Invoke(m_Value);
}

void Slider::SetMinValue(float min) {
    if (LogIfNaN(min, *this, "minimum")) return;
    m_Min = min;
    // The new bound must be stored first, because Set constrains against it. Listeners hear of it
    // if the value had to move: at value 2, a new minimum of 5 gives 5 and a notice.
    Set(m_Value, true);
}

void Slider::SetMaxValue(float max) {
    if (LogIfNaN(max, *this, "maximum")) return;
    m_Max = max;
    Set(m_Value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    Set(m_Value, true);
}

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero. A reversed range works: from 10 to 0, the value 2.5 gives
    // -7.5 / -10 = 0.75, and SetNormalizedValue(0.75) leads back to 2.5.
    if (m_Max == m_Min) return 0.0f;
    return (m_Value - m_Min) / (m_Max - m_Min);
}

void Slider::SetNormalizedValue(float normalized) {
    if (LogIfNaN(normalized, *this, "normalised value")) return;
    float n = std::clamp(normalized, 0.0f, 1.0f);
    SetValue(m_Min + (m_Max - m_Min) * n);
}

std::string Slider::DisplayValue() const { return FormatFloat(m_Value); }

std::string Slider::DisplayDetail() const {
    return FormatFloat(m_Min) + ".." + FormatFloat(m_Max) + (m_WholeNumbers ? " whole" : "");
}

// ---- InputField ----

std::string InputField::Constrain(std::string_view text) const {
    // Three passes whose order matters: the content type drops characters, the validator may drop
    // or replace more, and the length limit comes last so that it counts what is really kept.
    std::string out;
    out.reserve(text.size());
    bool dot = false;
    for (char c : text) {
        bool keep = true;
        switch (m_ContentType) {
            case ContentType::IntegerNumber:
                // The test looks at what has been kept so far and not at the input position, so
                // "a-5" becomes "-5".
                keep = IsDigit(c) || (c == '-' && out.empty());
                break;
            case ContentType::DecimalNumber:
                keep = IsDigit(c) || (c == '-' && out.empty()) || (c == '.' && !dot);
                // Remembers the first point so that later ones are dropped: "1.2.3" becomes
                // "1.23".
                dot = dot || c == '.';
                break;
            case ContentType::Pin:
                keep = IsDigit(c);
                break;
            case ContentType::Alphanumeric:
                keep = IsDigit(c) || IsAsciiLetter(c);
                break;
            // These types filter nothing here. Password differs in display, where ShownText masks
            // it.
            case ContentType::Standard:
            case ContentType::Name:
            case ContentType::EmailAddress:
            case ContentType::Password:
                break;
        }
        if (keep) out.push_back(c);
    }
    if (m_CharacterValidator) out = Validate(out);
    if (m_CharacterLimit > 0) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The limit counts characters, not bytes, and the cut falls on the first byte of the
            // one too many. "aéb" with a limit of 2 is cut at byte 3 and leaves "aé" whole. A
            // limit of 0 means none.
            if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
            if (count++ == static_cast<std::size_t>(m_CharacterLimit)) {
                out.resize(i);
                break;
            }
        }
    }
    return out;
}

std::string InputField::Validate(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    int index = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [added, length] = DecodeAt(text, i);
        // The validator sees the text kept so far, the number of characters kept and the
        // candidate. It returns the character to store, and U+0000 in place of another character
        // drops it.
        const char32_t kept = m_CharacterValidator(out, index, added);
        // Unchanged characters are copied and not encoded again, since a stray byte decodes to its
        // own value: 0xE9 alone would come back as the two bytes C3 A9.
        if (kept == added) {
            // The bytes as they came, even a stray one.
            out.append(text.substr(i, length));
            ++index;
        } else if (kept != U'\0' && AppendUtf8(out, kept)) {
            ++index;
        }
        // Advances by the length read from the input, whatever was written, so dropped and
        // replaced characters are passed over too.
        i += length;
    }
    return out;
}

void InputField::SetCharacterValidator(CharacterValidator validator) {
    m_CharacterValidator = std::move(validator);
    // The stored text is brought under the new rule at once but without a notice, unlike a slider
    // whose range changes. The content type and the character limit behave the same way.
    m_Text = Constrain(m_Text);
}

void InputField::Set(std::string_view text, bool notify) {
    std::string constrained = Constrain(text);
    // Typing a character that the rules drop gives the same text again, so no listener runs.
    if (constrained == m_Text) return;
    m_Text = std::move(constrained);
    if (!notify) return;
    // A copy: a listener may set the text again while the notice runs.
    const std::string value = m_Text;
    m_OnValueChanged.Invoke(value);
}

std::string InputField::ShownText() const {
    if (m_ContentType == ContentType::Password || m_ContentType == ContentType::Pin)
        return std::string(CodePoints(m_Text), '*');
    return m_Text;
}

void InputField::SetContentType(ContentType type) {
    m_ContentType = type;
    m_Text = Constrain(m_Text);
}

void InputField::SetCharacterLimit(int limit) {
    // A negative limit becomes 0, which Constrain reads as no limit.
    m_CharacterLimit = std::max(0, limit);
    m_Text = Constrain(m_Text);
}

void InputField::EndEdit() {
    // Copied because a listener may set the text while it holds this value. Unlike Set, this
    // notice goes out even when the text has not changed.
    const std::string value = m_Text;
    m_OnEndEdit.Invoke(value);
}

// ---- Dropdown ----

int Dropdown::Clamp(int value) const {
    // With no options the upper bound would be -1, below the lower one. The value is then 0
    // without naming an option, so code that indexes the list must test for empty first.
    if (m_Options.empty()) return 0;
    return std::clamp(value, 0, static_cast<int>(m_Options.size()) - 1);
}

void Dropdown::Set(int value, bool notify) {
    int clamped = Clamp(value);
    bool changed = clamped != m_Value;
    m_Value = clamped;
    // The caption is refreshed even when the value stays, and before the notice, so listeners find
    // it up to date.
    RefreshShownValue();
    if (changed && notify) m_OnValueChanged.Invoke(m_Value);
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
    m_Options = std::move(options);
    // A choice beyond the new list moves to its last option without a notice: 4 becomes 2 when
    // three options remain.
    m_Value = Clamp(m_Value);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& text : texts) m_Options.push_back(DropdownOption{text, {}});
    // The value is not touched, but if the list was empty, index 0 now names the first added
    // option and the caption has to show it.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
    m_Options.insert(m_Options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    m_Options.clear();
    m_Value = 0;
    RefreshShownValue();
}

// An exact, case-sensitive match; with duplicate texts the lowest index wins.
std::optional<int> Dropdown::IndexOf(std::string_view text) const {
    for (std::size_t i = 0; i < m_Options.size(); ++i)
        if (m_Options[i].text == text) return static_cast<int>(i);
    return std::nullopt;
}

std::string Dropdown::ShownText() const {
    return m_Options.empty() ? std::string() : m_Options[static_cast<std::size_t>(m_Value)].text;
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = m_CaptionText.Get()) caption->SetText(ShownText());
    if (Image* image = m_CaptionImage.Get()) {
        std::string sprite = m_Options.empty() ? std::string() : m_Options[static_cast<std::size_t>(m_Value)].spriteId;
        // The test has to come before the move in the next line, which leaves the string's content
        // unspecified. An option without a sprite disables the caption image.
        image->SetEnabled(!sprite.empty());
        image->SetSpriteId(std::move(sprite));
    }
}

std::string Dropdown::DisplayDetail() const {
    std::string out;
    for (const auto& option : m_Options) {
        if (!out.empty()) out += '|';
        out += option.text;
    }
    return out;
}

// ---- ScrollRect ----

void ScrollRect::Set(Vector2 position, bool notify) {
    // NaN on either axis drops the whole position, so the axes do not change separately.
    if (LogIfNaN(position.x, *this, "horizontal position") || LogIfNaN(position.y, *this, "vertical position")) return;
    Vector2 clamped{std::clamp(position.x, 0.0f, 1.0f), std::clamp(position.y, 0.0f, 1.0f)};
    if (clamped == m_Position) return;
    m_Position = clamped;
    if (notify) m_OnValueChanged.Invoke(m_Position);
}

std::string ScrollRect::DisplayValue() const {
    return "x=" + FormatFloat(m_Position.x) + " y=" + FormatFloat(m_Position.y);
}

// A scroll area has no flag of its own in this test; just the canvas groups above or on it can
// refuse input.
bool ScrollRect::IsInteractable() const { return !GroupNotInteractable(GetGameObject()); }

}  // namespace engine
