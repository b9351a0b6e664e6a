#pragma once
// Opening a box on the backend: the box (an item id of the box kinds) turns into heroes and items. The use case
// holds the abstract repository; APIBoxRepository is its REST form over the scene's APIRequest.
//
//   std::shared_ptr<BoxRewards> won = co_await opener->Execute(52);   // the starter box
//
// Failures travel through the task untouched (HttpException, RequestFailed, JsonReadError, MalformedAnswer for
// an answer without data, and what the item and hero conversions throw). The answer's `success` is not read. An
// item the client cannot show (an id it does not know, a skin the catalogue lacks) is left out with an error line.
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/APIRequest.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Task.hpp"
#include "framework/Controller.hpp"
#include "framework/Params.hpp"
#include "heroes/BoxHttpResponse.hpp"
#include "heroes/BoxRewards.hpp"

namespace zk::Zentrik {

// The box shown by the box-opener view and what it gave.
class BoxOpenerParams : public Params {
public:
    BoxOpenerParams(std::int32_t boxId, std::shared_ptr<BoxRewards> rewards)
        : m_BoxId(boxId), m_Rewards(std::move(rewards)) {}

    [[nodiscard]] std::int32_t BoxId() const { return m_BoxId; }
    [[nodiscard]] const std::shared_ptr<BoxRewards>& Rewards() const { return m_Rewards; }

private:
    std::int32_t m_BoxId;
    std::shared_ptr<BoxRewards> m_Rewards;
};

// A scene component, not a Core.
class BoxRepository : public engine::Behaviour {
public:
    virtual engine::Task<std::shared_ptr<BoxRewards>> Open(std::int32_t boxId) = 0;
};

class APIBoxRepository : public BoxRepository {
public:
    engine::Ref<APIRequest> _request;

    // POST "/box/open" with "boxId": the heroes and the items (labelled by the item-name catalogue, with their
    // attributes), in the answer's order.
    engine::Task<std::shared_ptr<BoxRewards>> Open(std::int32_t boxId) override;

    static std::shared_ptr<BoxRewards> FromResponse(const OpenBoxHttpResponse& response);
};

class BoxOpener : public Service {
public:
    engine::Ref<BoxRepository> m_Repository;
    engine::Task<std::shared_ptr<BoxRewards>> Execute(std::int32_t boxId);
};

}  // namespace zk::Zentrik
