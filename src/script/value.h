#pragma once
// Value: the Variant every script variable, argument and stack slot holds. Sixteen bytes:
// a type tag and a union. Numbers, booleans, Empty and Null never touch the heap; strings,
// arrays and objects are reference-counted heap blocks. Strings are immutable once shared;
// an array is copied when a shared one is about to change, so "arrays assign by copy"
// costs nothing until a write.
//
// Heap blocks are charged to the MemoryBudget of the running script (see below), so one
// run cannot take more than its cap; going over raises error 7 "Out of memory".

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Script {

static_assert(std::endian::native == std::endian::little,
              "Value reads narrow members of its payload");

enum class Type : uint8_t {
    Empty,
    Null,
    Boolean,
    Integer,  // 16-bit
    Long,     // 32-bit
    Double,
    Date,  // days since 1899-12-30 as a double
    String,
    Object,  // null pointer: Nothing
    Array,
    Missing,  // an Optional argument that the caller left out
};

class Value;

// Bytes charged by live strings and arrays of one run. The interpreter installs one while
// it runs; with none installed nothing is counted.
class MemoryBudget {
public:
    explicit MemoryBudget(size_t cap) : m_cap(cap) {}
    void charge(size_t bytes);  // throws RuntimeError(7) past the cap
    void refund(size_t bytes) { m_used -= bytes < m_used ? bytes : m_used; }
    size_t used() const { return m_used; }

    static MemoryBudget* current();
    // Throws RuntimeError(7) when `bytes` more would not fit the current budget; called
    // before building a large string so that it is refused before it is allocated.
    static void ensureRoom(size_t bytes);
    static void setCurrent(MemoryBudget* budget);

private:
    size_t m_cap;
    size_t m_used = 0;
};

// Largest single string or array; a single block over this raises error 7 regardless
// of the budget, so size arithmetic never overflows.
constexpr size_t kMaxBlockBytes = size_t(1) << 30;

// Charging: a block is charged to the budget current when it grows and refunded to the
// budget current when it dies (none: nothing counted). The budget is a safety cap, so a
// block that outlives its run only leaves the count a little high or low.
struct HeapBlock {
    uint32_t refs = 1;
    size_t charged = 0;  // bytes charged so far
    virtual ~HeapBlock();
    void chargeBytes(size_t bytes);
};

struct StringBlock final : HeapBlock {
    std::string text;
};

struct ArrayBound {
    int32_t lower;
    int32_t upper;
    size_t count() const { return upper >= lower ? size_t(int64_t(upper) - lower + 1) : 0; }
};

struct ArrayBlock final : HeapBlock {
    std::vector<ArrayBound> bounds;  // empty: an unallocated dynamic array
    std::vector<Value> items;        // row-major, last index fastest
    Type elementType = Type::Empty;  // Empty: Variant elements; else converted on store
    bool fixedSize = false;          // declared with bounds: ReDim refused
};

// The kinds of access a script makes to an object member.
enum class Access : uint8_t {
    Get,   // x = obj.Member(args)
    Put,   // obj.Member(args) = value; the value is the last argument
    Call,  // obj.Member args   (a statement)
};

// An object a script can hold: Err, the automation object, procedure objects, ...
// Members are found by name once (memberId) and then used by number.
struct ObjectBlock : HeapBlock {
    virtual std::string typeName() const = 0;
    // -1 when the object has no member of that name (compared without regard to case).
    virtual int memberId(std::string_view name) const = 0;
    // Throws RuntimeError for a failed member; args may be changed (by-reference results).
    virtual Value invoke(int memberId, Access access, std::span<Value> args) = 0;
};

class Value {
public:
    Value() noexcept : m_type(Type::Empty) { m_u.bits = 0; }
    Value(const Value& other) noexcept : m_type(other.m_type), m_u(other.m_u) { retain(); }
    Value(Value&& other) noexcept : m_type(other.m_type), m_u(other.m_u) {
        other.m_type = Type::Empty;
    }
    Value& operator=(const Value& other) noexcept {
        if (this != &other) {
            other.retain();
            release();
            m_type = other.m_type;
            m_u = other.m_u;
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            release();
            m_type = other.m_type;
            m_u = other.m_u;
            other.m_type = Type::Empty;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value null() { return Value(Type::Null); }
    static Value missing() { return Value(Type::Missing); }
    // The whole payload is written at once: a narrower write followed by the 8-byte copy
    // of the value would stall the processor's store forwarding on every operation.
    static Value boolean(bool b) { return Value(Type::Boolean, b ? 1 : 0); }
    static Value integer(int16_t i) { return Value(Type::Integer, i); }
    static Value lng(int32_t i) { return Value(Type::Long, i); }
    static Value dbl(double d) {
        Value v(Type::Double);
        v.m_u.d = d;
        return v;
    }
    static Value date(double d) {
        Value v(Type::Date);
        v.m_u.d = d;
        return v;
    }
    static Value str(std::string_view text);
    static Value str(std::string&& text);
    static Value str(const char* text) { return str(std::string_view(text)); }
    static Value object(ObjectBlock* obj);  // takes one reference; null gives Nothing
    static Value nothing() { return object(nullptr); }
    static Value array(ArrayBlock* arr);  // takes one reference

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }
    bool isNumeric() const { return m_type >= Type::Boolean && m_type <= Type::Date; }

    bool asBool() const { return m_u.b; }
    int32_t asInt() const { return m_u.i; }    // Integer and Long
    double asDouble() const { return m_u.d; }  // Double and Date
    const std::string& asString() const { return static_cast<StringBlock*>(m_u.p)->text; }
    ObjectBlock* asObject() const { return static_cast<ObjectBlock*>(m_u.p); }
    ArrayBlock* asArray() const { return static_cast<ArrayBlock*>(m_u.p); }
    // The array, copied first when it is shared, so that a write changes only this value.
    ArrayBlock* mutableArray();
    // True when this value is the only holder of its string (it may be appended to).
    bool uniqueString() const { return m_type == Type::String && m_u.p->refs == 1; }
    void appendToUniqueString(std::string_view text);
    // Assignments of a number or Boolean: the same result as operator= with
    // Value::boolean(b) (...), without a temporary and its reference-count work.
    void assignBoolean(bool b) noexcept { assignBits(Type::Boolean, b ? 1 : 0); }
    void assignInteger(int16_t i) noexcept { assignBits(Type::Integer, i); }
    void assignLong(int32_t i) noexcept { assignBits(Type::Long, i); }

private:
    explicit Value(Type t) noexcept : m_type(t) { m_u.bits = 0; }
    Value(Type t, int64_t bits) noexcept : m_type(t) { m_u.bits = bits; }
    bool onHeap() const { return m_type >= Type::String && m_type <= Type::Array && m_u.p; }
    void retain() const noexcept {
        if (onHeap())
            ++m_u.p->refs;
    }
    [[gnu::always_inline]] void release() noexcept {
        if (onHeap() && --m_u.p->refs == 0)
            destroy();
    }
    void destroy() noexcept;  // the last reference went: free the block
    void assignBits(Type t, int64_t bits) noexcept {
        release();
        m_type = t;
        m_u.bits = bits;
    }

    Type m_type;
    union {
        bool b;
        int32_t i;
        int64_t bits;  // written whole; i and b read its low bytes (little-endian)
        double d;
        HeapBlock* p;
    } m_u;
};

static_assert(sizeof(Value) == 16, "a Value is a tag and an 8-byte payload");

// A new array block with the given bounds, every element Empty (or the element type's zero).
ArrayBlock* newArray(std::vector<ArrayBound> bounds, Type elementType);
// The zero value of a declared type: 0, "", False, Empty, Nothing.
Value zeroOf(Type declared);

}  // namespace Script
