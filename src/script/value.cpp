/*
 * Implements the heap side of Value: charging strings and arrays to a MemoryBudget, building
 * string blocks, copy-on-write arrays, zero values and new arrays. The current budget is a
 * thread_local pointer set by setCurrent, so each thread counts against the budget it installed.
 * Each block records its own charge in charged, so the charge can grow, shrink and be refunded.
 */
#include "script/value.h"

#include "script/errors.h"

namespace Script {

namespace {
thread_local MemoryBudget* t_budget = nullptr;
}

void MemoryBudget::charge(size_t bytes) {
    // The test never adds to m_used, so it cannot overflow: with cap 100 and 90 used, charging 20
    // fails because 90 > 100 - 20, and nothing is charged.
    if (bytes > m_cap || m_used > m_cap - bytes)
        throw RuntimeError(kErrOutOfMemory);
    m_used += bytes;
}

MemoryBudget* MemoryBudget::current() {
    return t_budget;
}
void MemoryBudget::setCurrent(MemoryBudget* budget) {
    t_budget = budget;
}

void MemoryBudget::ensureRoom(size_t bytes) {
    if (bytes > kMaxBlockBytes)
        throw RuntimeError(kErrOutOfMemory);
    if (t_budget && (bytes > t_budget->m_cap || t_budget->m_used > t_budget->m_cap - bytes))
        throw RuntimeError(kErrOutOfMemory);
}

HeapBlock::~HeapBlock() {
    if (charged && t_budget)
        t_budget->refund(charged);
}

void Value::destroy() noexcept {
    delete m_u.p;
}

// Moves the block's charge to bytes, charging or refunding only the difference; with no budget it
// returns before charged is updated.
void HeapBlock::chargeBytes(size_t bytes) {
    if (bytes > kMaxBlockBytes)
        throw RuntimeError(kErrOutOfMemory);
    MemoryBudget* b = t_budget;
    if (!b)
        return;
    if (bytes > charged) {
        b->charge(bytes - charged);
    } else {
        b->refund(charged - bytes);
    }
    charged = bytes;
}

Value Value::str(std::string_view text) {
    return str(std::string(text));
}

Value Value::str(std::string&& text) {
    auto* block = new StringBlock;
    try {
        block->chargeBytes(text.size() + sizeof(StringBlock));
    } catch (...) {
        delete block;
        throw;
    }
    block->text = std::move(text);
    Value v(Type::String);
    v.m_u.p = block;
    return v;
}

Value Value::object(ObjectBlock* obj) {
    Value v(Type::Object);
    v.m_u.p = obj;
    return v;
}

Value Value::array(ArrayBlock* arr) {
    Value v(Type::Array);
    v.m_u.p = arr;
    return v;
}

void Value::appendToUniqueString(std::string_view text) {
    // The caller must ensure uniqueString(). Appending 20 characters to 100 gives size 120; past
    // the charge, 180 plus the block size is charged, so appends up to 180 characters charge
    // nothing more.
    auto* block = static_cast<StringBlock*>(m_u.p);
    size_t size = block->text.size() + text.size();
    // Charge by capacity steps so that building a string piece by piece stays linear.
    if (size + sizeof(StringBlock) > block->charged) {
        size_t want = size + size / 2 + sizeof(StringBlock);
        if (want > kMaxBlockBytes)
            want = size + sizeof(StringBlock);
        block->chargeBytes(want);
    }
    block->text.append(text);
}

ArrayBlock* Value::mutableArray() {
    auto* arr = static_cast<ArrayBlock*>(m_u.p);
    // A sole holder writes in place. Otherwise the copy is charged first, its items share the same
    // heap blocks, and this value moves its reference from the shared block to the copy.
    if (arr->refs == 1)
        return arr;
    auto* copy = new ArrayBlock;
    try {
        copy->chargeBytes(arr->items.size() * sizeof(Value) + sizeof(ArrayBlock));
    } catch (...) {
        delete copy;
        throw;
    }
    copy->bounds = arr->bounds;
    copy->items = arr->items;
    copy->elementType = arr->elementType;
    copy->fixedSize = arr->fixedSize;  // fixed belongs to the variable's declaration
    --arr->refs;
    m_u.p = copy;
    return copy;
}

Value zeroOf(Type declared) {
    switch (declared) {
        case Type::Boolean:
            return Value::boolean(false);
        case Type::Integer:
            return Value::integer(0);
        case Type::Long:
            return Value::lng(0);
        case Type::Double:
            return Value::dbl(0);
        case Type::Date:
            return Value::date(0);
        case Type::String:
            return Value::str(std::string());
        case Type::Object:
            return Value::nothing();
        default:
            return Value();
    }
}

ArrayBlock* newArray(std::vector<ArrayBound> bounds, Type elementType) {
    size_t count = bounds.empty() ? 0 : 1;
    for (const ArrayBound& b : bounds) {
        if (b.upper < b.lower - 1)
            throw RuntimeError(kErrSubscript);
        size_t n = b.count();
        // Checks the item count against the block limit before multiplying: bounds 0 To 9 and 1 To
        // 3 give 10 * 3 = 30 items.
        if (n != 0 && count > kMaxBlockBytes / sizeof(Value) / n)
            throw RuntimeError(kErrOutOfMemory);
        count *= n;
    }
    auto* arr = new ArrayBlock;
    try {
        arr->chargeBytes(count * sizeof(Value) + sizeof(ArrayBlock));
        arr->bounds = std::move(bounds);
        arr->elementType = elementType;
        arr->items.resize(count);
        if (elementType != Type::Empty) {
            Value zero = zeroOf(elementType);
            for (Value& v : arr->items)
                v = zero;
        }
    } catch (...) {
        delete arr;
        throw;
    }
    return arr;
}

}  // namespace Script
