/*
 * Lets a physics test build its scene in a few calls and then read back what the colliders
 * reported. Setup loads an empty scene, the builders add objects, colliders, bodies and listeners,
 * Step runs the simulation, and TakeEvents hands over the messages and empties the list. All
 * listeners append to the fixture's one vector, so the order of messages across objects is kept.
 * An object's callbacks are recorded only once Listen has given it a Recorder, so that call
 * belongs before the step under test.
 */
#pragma once
// A loaded empty scene, frames of exactly one fixed step, object builders and a behaviour that writes every
// collision message it hears into one shared list ("Receiver: trigger enter Other").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "support/EngineFixture.hpp"

namespace physicstest {

using engine::Vector2;
using engine::Vector3;

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::vector<std::string>& log) : m_Log(log) {}

    void OnTriggerEnter(engine::Collider& other) override { Write("trigger enter", other.GetGameObject()); }
    void OnTriggerStay(engine::Collider& other) override { Write("trigger stay", other.GetGameObject()); }
    void OnTriggerExit(engine::Collider& other) override { Write("trigger exit", other.GetGameObject()); }
    void OnCollisionEnter(const engine::Collision& c) override {
        Write("collision enter", c.collider->GetGameObject());
        // Overwritten by each new enter, so a test sees just the latest contact.
        lastEnter = c;
    }
    void OnCollisionExit(const engine::Collision& c) override { Write("collision exit", c.collider->GetGameObject()); }
    void OnTriggerEnter2D(engine::Collider2D& other) override { Write("trigger2d enter", other.GetGameObject()); }
    void OnTriggerStay2D(engine::Collider2D& other) override { Write("trigger2d stay", other.GetGameObject()); }
    void OnTriggerExit2D(engine::Collider2D& other) override { Write("trigger2d exit", other.GetGameObject()); }

    engine::Collision lastEnter;

private:
    void Write(const char* what, const engine::GameObject& other) {
        m_Log.push_back(GetGameObject().Name() + ": " + what + " " + other.Name());
    }
    // A reference to the caller's vector, which must outlive the component; the fixture passes its
    // own member.
    std::vector<std::string>& m_Log;
};

class PhysicsTest : public testsupport::EngineFixture {
protected:
    static constexpr float kFixed = 0.02f;

    void SetUp() override {
        EngineFixture::SetUp();
        EmptyScene();
    }

    // Frames of one fixed step each.
    void Step(int count = 1) { Frames(count, kFixed); }

    // The messages heard since the last call.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> out;
        // Swapping the contents leaves the vector itself in place, so the references held by the
        // Recorders stay valid and later messages start from an empty list.
        out.swap(events);
        return out;
    }

    engine::GameObject& Object(const std::string& name, Vector3 position, int layer = 0,
                               engine::GameObject* parent = nullptr) {
        auto& g = engine::GameObject::Create(name, parent);
        g.SetLayer(layer);
        // This is a world position even under a parent: a child given (0, 1, 5) below a parent at
        // (0, 0, 5) ends up at z = 5, not 10.
        g.GetTransform().SetPosition(position);
        return g;
    }
    Recorder& Listen(engine::GameObject& g) { return g.AddComponent<Recorder>(events); }

    engine::BoxCollider& Box(engine::GameObject& g, Vector3 size, bool trigger = false) {
        auto& c = g.AddComponent<engine::BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::SphereCollider& Sphere(engine::GameObject& g, float radius, bool trigger = false) {
        auto& c = g.AddComponent<engine::SphereCollider>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::CapsuleCollider& Capsule(engine::GameObject& g, float radius, float height) {
        auto& c = g.AddComponent<engine::CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(height);
        return c;
    }
    engine::Rigidbody& Body(engine::GameObject& g, Vector3 velocity = {}) {
        auto& b = g.AddComponent<engine::Rigidbody>();
        b.SetVelocity(velocity);
        return b;
    }
    engine::PhysicsWorld& World() { return Engine().System<engine::PhysicsWorld>(); }

    // A 2 x 2 x 2 trigger box "Zone" and a body "Mover" with a sphere of radius 0.5, both at the origin and
    // both listened to.
    struct ZoneAndMover {
        engine::GameObject& zone;
        engine::GameObject& mover;
    };
    ZoneAndMover MakeZoneAndMover() {
        auto& zone = Object("Zone", {0, 0, 0});
        // The box reaches 1 from the origin on each axis and the mover's sphere only 0.5, so the
        // two overlap from the first step without any movement. The zone gets no body of its own;
        // the mover's Rigidbody is the only one in the pair.
        Box(zone, {2, 2, 2}, true);
        Listen(zone);
        auto& mover = Object("Mover", {0, 0, 0});
        Body(mover);
        Sphere(mover, 0.5f);
        Listen(mover);
        return {zone, mover};
    }

    std::vector<std::string> events;
};

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace physicstest
