/*
 * Keeps a blackboard's variables in the order they were added, found by comparing names one after
 * another, and a program-wide table that maps type names to the factories making variables from
 * JSON. The list owns each variable through a pointer, so its growth moves pointers and leaves the
 * variables where linked parameters expect them. Adding looks the name up first, which keeps names
 * unique.
 */
#include "engine/ai/Blackboard.h"

#include <glm/vec3.hpp>
#include <stdexcept>

#include "engine/core/JsonInput.h"
#include "engine/template/FieldReader.h"

namespace engine {

// Clones have new addresses: a parameter bound to the source still reads and writes the source
// until it is bound to the copy. The warned flag starts false here.
Blackboard::Blackboard(const Blackboard& other) : ComponentOf(other) {
    for (const auto& variable : other.variables_) variables_.push_back(variable->Clone());
}

// Set when SetValue refuses a non-finite value and no variable of that type exists; an existing
// variable keeps its own flag.
Blackboard::~Blackboard() {
    if (warned_) ForgetNonFinite(this);
}

VariableBase* Blackboard::FindAny(std::string_view name) const {
    for (const auto& variable : variables_) {
        if (variable->Name() == name) return variable.get();
    }
    return nullptr;
}

bool Blackboard::Add(std::unique_ptr<VariableBase> variable) {
    // Null is tested first because the lookup dereferences the variable. A refused variable is
    // destroyed with the argument.
    if (!variable || FindAny(variable->Name())) return false;
    variables_.push_back(std::move(variable));
    return true;
}

namespace {

struct TypeEntry {
    std::string name;
    std::type_index type;
    BlackboardTypes::Factory factory;
};

std::vector<TypeEntry>& Types() {
    // Built on the first call, so even a registration from a static initialiser finds the built-in
    // types already listed.
    static std::vector<TypeEntry> types = [] {
        std::vector<TypeEntry> built;
        auto add = [&built](std::string name, std::type_index type, BlackboardTypes::Factory factory) {
            built.push_back({std::move(name), type, std::move(factory)});
        };
        // The pointer only lets T be deduced; it is never read.
        auto simple = [&add]<typename T>(std::string name, T*) {
            add(std::move(name), typeid(T), [](std::string var, const nlohmann::json& value) {
                auto variable = std::make_unique<Variable<T>>(std::move(var));
                if (value.is_null()) return std::unique_ptr<VariableBase>(std::move(variable));
                // bool counts as arithmetic, so it is excluded here and goes through get, which
                // throws unless the JSON holds a boolean.
                if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                    std::optional<T> read;
                    // An int needs a JSON integer: 3 is read, 3.0 leaves the result empty and
                    // throws. A float takes either.
                    if (!std::is_integral_v<T> || value.is_number_integer())
                        read = JsonInput::Number<T>(value);
                    if (!read) throw std::invalid_argument("a number in range is expected");
                    variable->value = *read;
                } else {
                    variable->value = value.get<T>();
                }
                return std::unique_ptr<VariableBase>(std::move(variable));
            });
        };
        simple("bool", static_cast<bool*>(nullptr));
        simple("int", static_cast<int*>(nullptr));
        simple("float", static_cast<float*>(nullptr));
        simple("string", static_cast<std::string*>(nullptr));
        add("vec3", typeid(glm::vec3), [](std::string var, const nlohmann::json& value) {
            auto variable = std::make_unique<Variable<glm::vec3>>(std::move(var));
            if (!value.is_null()) {
                auto read = FieldReader::ReadVector(value, glm::vec3(0.0f));
                if (!read) throw std::invalid_argument("a vector is [x, y, z]");
                variable->value = *read;
            }
            return std::unique_ptr<VariableBase>(std::move(variable));
        });
        return built;
    }();
    return types;
}

}  // namespace

void BlackboardTypes::Register(std::string typeName, std::type_index type, Factory factory) {
    // A known name is overwritten in place, built-in ones included, and keeps its position, which
    // NameOf depends on.
    for (TypeEntry& entry : Types()) {
        if (entry.name == typeName) {
            entry.type = type;
            entry.factory = std::move(factory);
            return;
        }
    }
    Types().push_back({std::move(typeName), type, std::move(factory)});
}

// Points into the table: a later Register that adds a name may move the entries, so use it before
// then.
const BlackboardTypes::Factory* BlackboardTypes::Find(std::string_view typeName) {
    for (const TypeEntry& entry : Types()) {
        if (entry.name == typeName) return &entry.factory;
    }
    return nullptr;
}

std::type_index BlackboardTypes::TypeOf(std::string_view typeName) {
    for (const TypeEntry& entry : Types()) {
        if (entry.name == typeName) return entry.type;
    }
    return typeid(void);
}

std::string BlackboardTypes::NameOf(std::type_index type) {
    // The earliest entry wins: with int registered again under a second name, this still answers
    // "int".
    for (const TypeEntry& entry : Types()) {
        if (entry.type == type) return entry.name;
    }
    return type.name();
}

}  // namespace engine
