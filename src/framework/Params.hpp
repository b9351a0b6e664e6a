/*
 * Small value records behind one polymorphic base, so code holding a ParamsPtr can find the
 * concrete type with a dynamic cast. The wrappers take their value at construction and return it
 * by const reference, so such a reference must not outlive the record. Only the placeholders of
 * LocalizationParams have a setter.
 */
#pragma once
// Records handed to widgets. Every domain entity derives from Params, so any entity can go to a widget.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zk {

class Params {
public:
    virtual ~Params() = default;

protected:
    // Protected, so a bare Params can be neither created nor sliced off a derived record, while
    // derived classes stay copyable.
    Params() = default;
    Params(const Params&) = default;
    Params& operator=(const Params&) = default;
};

using ParamsPtr = std::shared_ptr<Params>;

class EmptyControllerParams : public Params {};
class EmptyServiceParams : public Params {};

// Not a Params: the base of parameter records of services.
class ServiceParams {
public:
    virtual ~ServiceParams() = default;
};

class StringParam : public Params {
public:
    explicit StringParam(std::string param) : m_Param(std::move(param)) {}
    [[nodiscard]] const std::string& Param() const { return m_Param; }

private:
    std::string m_Param;
};

template <typename T>
class NativeTypeControllerParams : public Params {
public:
    explicit NativeTypeControllerParams(T param) : m_Param(std::move(param)) {}
    [[nodiscard]] const T& Param() const { return m_Param; }

private:
    T m_Param;
};

class LocalizationParams : public Params {
public:
    using PlaceholderMap = std::map<std::string, std::string>;

    LocalizationParams(std::string i18Label, std::string prepend, std::string append)
        : m_I18Label(std::move(i18Label)), m_Prepend(std::move(prepend)), m_Append(std::move(append)) {}

    [[nodiscard]] const std::string& I18Label() const { return m_I18Label; }
    [[nodiscard]] const std::string& Prepend() const { return m_Prepend; }
    [[nodiscard]] const std::string& Append() const { return m_Append; }
    // Absent unless set.
    [[nodiscard]] const std::optional<PlaceholderMap>& GetParams() const { return m_Params; }
    // Replaces the whole map rather than merging. Passing an empty map still counts as set:
    // GetParams then holds an empty map, not nullopt.
    void SetParams(PlaceholderMap params) { m_Params = std::move(params); }

private:
    std::string m_I18Label;
    std::string m_Prepend;
    std::string m_Append;
    std::optional<PlaceholderMap> m_Params;
};

}  // namespace zk
