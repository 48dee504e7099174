#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/ai/Blackboard.h"
#include "engine/scene/Handle.h"

namespace engine {

namespace detail {
template <typename T>
struct IsNullable : std::is_pointer<T> {};
template <typename T>
struct IsNullable<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsNullable<Handle<T>> : std::true_type {};
template <typename T>
struct IsNullable<std::optional<T>> : std::true_type {};
}  // namespace detail

/// A task parameter: a value of its own (given in the graph file) or a link to a blackboard variable.
/// Reading gives the current value; writing a linked parameter writes the variable, which every task of
/// every graph sharing the blackboard then sees. Three states can be tested: unset (set to be linked but
/// naming no variable), linked (naming a variable) and empty (the current value is null; only pointers,
/// handles, shared pointers and optionals can be empty).
template <typename T>
class BBParameter {
public:
    BBParameter() = default;
    /// A parameter holding a value of its own.
    BBParameter(T value) : value_(std::move(value)) {}  // NOLINT: implicit like a plain field
    BBParameter(const BBParameter&) = default;
    BBParameter(BBParameter&&) = default;
    BBParameter& operator=(const BBParameter&) = default;
    BBParameter& operator=(BBParameter&&) = default;
    ~BBParameter() {
        if (warned_) ForgetNonFinite(this);
    }

    /// The current value.
    const T& Value() const { return variable_ ? variable_->value : value_; }
    /// Writes the linked variable, or the own value. A NaN or infinite float or vector is refused: the
    /// value stays, and builds with checks warn once per variable (or parameter). False when refused.
    bool SetValue(T value) {
        if (variable_) return variable_->Assign(std::move(value));
        if constexpr (detail::kFiniteChecked<T>) {
            if (!IsFinite(value)) {
                warned_ = true;
                WarnNonFinite(this, "BBParameter", "value");
                return false;
            }
        }
        value_ = std::move(value);
        return true;
    }
    /// Set to be linked but naming no variable.
    bool IsUnset() const { return linkMode_ && name_.empty(); }
    /// Names a blackboard variable.
    bool IsLinked() const { return linkMode_ && !name_.empty(); }
    /// The current value is null.
    bool IsEmpty() const {
        if constexpr (detail::IsNullable<T>::value) {
            return !static_cast<bool>(Value());
        } else {
            return false;
        }
    }
    /// The linked variable's name (empty when not linked).
    const std::string& Name() const { return name_; }
    /// Links to a variable by name (bound when the graph binds to a blackboard); an empty name leaves
    /// the parameter unset.
    void Link(std::string name) {
        linkMode_ = true;
        name_ = std::move(name);
        variable_ = nullptr;
    }
    /// Binds a linked parameter to a blackboard; false when the variable holds another type.
    bool Bind(Blackboard& blackboard) {
        variable_ = nullptr;
        if (!IsLinked()) return true;
        variable_ = blackboard.Ensure<T>(name_);
        return variable_ != nullptr;
    }
    /// The parameter's own value (used when not linked).
    const T& OwnValue() const { return value_; }

private:
    T value_{};
    std::string name_;
    bool linkMode_ = false;
    Variable<T>* variable_ = nullptr;
    bool warned_ = false;
};

}  // namespace engine
