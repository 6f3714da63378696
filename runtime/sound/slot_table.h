// An indexed table whose elements never move: indices start at 1, a new
// element takes the most recently freed index or else the one after the
// highest ever used, and a reused element starts zero-filled (T::clear()).
//
// Threads: one writer (the program thread) adds and removes; any other thread
// may look elements up and walk 1..highest_index() at the same time, because
// segments are published with release stores and never freed before reset().
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

template <typename T>
class SlotTable {
public:
    // Up to 1,048,576 elements: far more sounds than memory can hold.
    static constexpr int32_t segment_size = 256;
    static constexpr int32_t max_segments = 4096;
    static constexpr int32_t max_index = segment_size * max_segments;

    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable() { reset(); }

    // A zero-filled element in use, or 0 when the table is full or no memory
    // is left for a new segment. Writer only.
    int32_t add()
    {
        int32_t index;
        if (!freed_.empty()) {
            index = freed_.back();
            freed_.pop_back();
        } else {
            index = highest_.load(std::memory_order_relaxed) + 1;
            if (index > max_index || !ensure_segment((index - 1) / segment_size))
                return 0;
            highest_.store(index, std::memory_order_release);
        }
        Slot& slot = slot_at(index);
        slot.value.clear();
        slot.in_use.store(true, std::memory_order_release);
        return index;
    }

    // Releases the element's resources and frees its index. Writer only.
    void remove(int32_t index)
    {
        T* element = get(index);
        if (!element)
            return;
        Slot& slot = slot_at(index);
        slot.in_use.store(false, std::memory_order_release);
        slot.value.clear();
        freed_.push_back(index);
    }

    // The element at index while it is in use, else nullptr. Any thread.
    T* get(int32_t index)
    {
        if (index < 1 || index > highest_.load(std::memory_order_acquire))
            return nullptr;
        Slot& slot = slot_at(index);
        return slot.in_use.load(std::memory_order_acquire) ? &slot.value : nullptr;
    }

    // The highest index ever used; 0 for an empty table. Any thread.
    int32_t highest_index() const { return highest_.load(std::memory_order_acquire); }

    // Back to empty, freeing every element. No other thread may look.
    void reset()
    {
        for (auto& segment : segments_)
            delete[] segment.exchange(nullptr);
        highest_.store(0);
        freed_.clear();
    }

private:
    struct Slot {
        std::atomic<bool> in_use{false};
        T value;
    };

    bool ensure_segment(int32_t segment)
    {
        if (segments_[segment].load(std::memory_order_relaxed))
            return true;
        Slot* slots = new (std::nothrow) Slot[segment_size];
        if (!slots)
            return false;
        segments_[segment].store(slots, std::memory_order_release);
        return true;
    }

    Slot& slot_at(int32_t index)
    {
        int32_t i = index - 1;
        return segments_[i / segment_size].load(std::memory_order_acquire)[i % segment_size];
    }

    std::atomic<Slot*> segments_[max_segments] = {};
    std::atomic<int32_t> highest_{0};
    std::vector<int32_t> freed_;  // writer only; most recently freed last
};
