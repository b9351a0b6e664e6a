#pragma once
// The pairs of colliders in contact at the last fixed step, and the messages their changes call for.
// Each pair is keyed by its two colliders' instance ids (lower first) and whether it is a trigger pair.
// Message handlers may remove colliders: their pairs end at once, and the exits go out after the message
// being delivered has reached all its receivers. A side hears an exit only if it heard the enter.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace engine::detail {

enum class ContactPhase { Enter, Stay, Exit };

template <typename Payload>
class ContactTracker {
public:
    struct Pair {
        std::uint64_t idA = 0;  // the lower instance id
        std::uint64_t idB = 0;
        bool trigger = false;
        Payload data;
        bool toldA = false;  // side A heard the enter
        bool toldB = false;
    };
    // Delivers one message to one side of a pair.
    using Deliver = void (*)(ContactPhase phase, const Pair& pair, bool toSideA);

    explicit ContactTracker(Deliver deliver) : m_Deliver(deliver) {}

    // Takes this step's pairs (any order, each once) and sends every exit, then every enter, then every
    // trigger stay, each in key order, side A before side B.
    void Advance(std::vector<Pair> current) {
        std::sort(current.begin(), current.end(), [](const Pair& a, const Pair& b) { return KeyOf(a) < KeyOf(b); });
        std::vector<Pair> exits;
        std::vector<Key> enters;
        std::vector<Key> stays;
        auto old = m_Pairs.begin();
        for (Pair& now : current) {
            while (old != m_Pairs.end() && KeyOf(*old) < KeyOf(now)) exits.push_back(std::move(*old++));
            if (old != m_Pairs.end() && KeyOf(*old) == KeyOf(now)) {
                now.toldA = old->toldA;
                now.toldB = old->toldB;
                ++old;
                if (now.trigger) stays.push_back(KeyOf(now));
            } else {
                enters.push_back(KeyOf(now));
            }
        }
        while (old != m_Pairs.end()) exits.push_back(std::move(*old++));
        m_Pairs = std::move(current);

        for (const Pair& gone : exits) TellExit(gone);
        for (const Key& key : enters) Announce(key, ContactPhase::Enter);
        for (const Key& key : stays) Announce(key, ContactPhase::Stay);
    }

    // The collider with this id left: its pairs end now and their exits go out.
    void Drop(std::uint64_t id) {
        std::vector<Pair> gone = Extract(id);
        if (m_Depth > 0) {
            m_Deferred.insert(m_Deferred.end(), gone.begin(), gone.end());
            return;
        }
        for (const Pair& p : gone) TellExit(p);
    }

    // The collider with this id is gone and nobody is to be told.
    void Discard(std::uint64_t id) { Extract(id); }

    [[nodiscard]] std::size_t PairCount() const { return m_Pairs.size(); }

private:
    using Key = std::tuple<std::uint64_t, std::uint64_t, bool>;
    static Key KeyOf(const Pair& p) { return {p.idA, p.idB, p.trigger}; }

    std::vector<Pair> Extract(std::uint64_t id) {
        std::vector<Pair> gone;
        for (Pair& p : m_Pairs)
            if (p.idA == id || p.idB == id) gone.push_back(std::move(p));
        if (!gone.empty()) std::erase_if(m_Pairs, [id](const Pair& p) { return p.idA == id || p.idB == id; });
        return gone;
    }

    Pair* Find(const Key& key) {
        auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                   [](const Pair& p, const Key& k) { return KeyOf(p) < k; });
        return it != m_Pairs.end() && KeyOf(*it) == key ? &*it : nullptr;
    }

    void Send(ContactPhase phase, const Pair& pair, bool sideA) {
        ++m_Depth;
        m_Deliver(phase, pair, sideA);
        --m_Depth;
        while (m_Depth == 0 && !m_Deferred.empty()) {
            std::vector<Pair> batch;
            batch.swap(m_Deferred);
            for (const Pair& p : batch) TellExit(p);
        }
    }

    void TellExit(const Pair& p) {
        if (p.toldA) Send(ContactPhase::Exit, p, true);
        if (p.toldB) Send(ContactPhase::Exit, p, false);
    }

    // The pair is looked up again before each side: the previous side's handlers may have ended it.
    void Announce(const Key& key, ContactPhase phase) {
        for (bool sideA : {true, false}) {
            Pair* p = Find(key);
            if (!p) return;
            bool& told = sideA ? p->toldA : p->toldB;
            if (phase == ContactPhase::Enter)
                told = true;
            else if (!told)
                continue;
            const Pair copy = *p;  // handlers may change the list
            Send(phase, copy, sideA);
        }
    }

    Deliver m_Deliver;
    std::vector<Pair> m_Pairs;  // sorted by key
    std::vector<Pair> m_Deferred;
    int m_Depth = 0;
};

}  // namespace engine::detail
