#pragma once
// A quest claim refused with status 400: the quest is not completed yet.
#include <stdexcept>

namespace zk {

class UncompletedQuest : public std::runtime_error {
public:
    UncompletedQuest() : std::runtime_error("Incomplete quest") {}
};

}  // namespace zk
