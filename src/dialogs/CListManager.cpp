/*
 * Helpers that read, fill, copy, edit and reorder a CListBox by entry text, plus two overloads for
 * a CRowList. Each method works only on the list it is given and keeps nothing between calls. The
 * fill, copy and bulk-remove paths catch std::exception and report it through
 * MDebug::ErrorMessage, so the list stays as it was when the failure hit. RemoveListItem and the
 * move helpers let the list's own exceptions through to the caller.
 */
#include "dialogs/CListManager.h"

#include "diagnostics/MDebug.h"
#include "dialogs/CListBox.h"
#include "dialogs/CRowList.h"
#include "session/CUtils.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

std::int32_t CListManager::ListBoxSelectedItems(const CListBox& lbGetItems,
                                                std::vector<std::string>& arsSelectedItems) const {
    // The array is cleared before it is filled, so a call with nothing selected leaves it empty
    // and returns 0.
    const std::vector<int> positions = lbGetItems.SelectedPositions();
    arsSelectedItems.clear();
    arsSelectedItems.reserve(positions.size());
    for (const int position : positions)
        arsSelectedItems.push_back(lbGetItems.List(position));
    return static_cast<std::int32_t>(positions.size());
}

std::string CListManager::ListBoxFirstSelectedItem(const CListBox& lbGetItem) const {
    // Stops at the first selected entry, but what it returns is the list's current index
    // (ListIndex) as decimal text, not the loop position; with no selected entry the result is
    // empty.
    for (int i = 0; i < lbGetItem.ListCount(); ++i) {
        if (lbGetItem.Selected(i))
            return std::to_string(lbGetItem.ListIndex());
    }
    return {};
}

void CListManager::PopulateList(CListBox& lbListBox, const std::vector<std::string>& arsDataArray,
                                bool bDisplayItemNum) const {
    try {
        // The refusal comes before Clear, so an empty array only reports the error and the old
        // entries stay.
        if (arsDataArray.empty())
            throw std::out_of_range("the array has no elements");
        lbListBox.Clear();
        // This test runs after clearing, so when it holds the list ends up empty rather than
        // unchanged.
        if (CUtils::IsEmptyArray(arsDataArray))
            return;
        for (std::size_t i = 0; i < arsDataArray.size(); ++i) {
            if (bDisplayItemNum)
                lbListBox.AddItem(std::to_string(i) + " - " + arsDataArray[i]);
            else
                lbListBox.AddItem(arsDataArray[i]);
        }
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CListManager::PopulateList- ") + error.what());
    }
}

void CListManager::SaveListToArray(const CListBox& lbListBox, std::vector<std::string>& arsReturnList) const {
    try {
        arsReturnList.clear();
        const int count = lbListBox.ListCount();
        // An empty list gives one empty string rather than no elements, so a copy that succeeds is
        // never zero elements long.
        if (count == 0) {
            arsReturnList.emplace_back();
            return;
        }
        arsReturnList.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            arsReturnList.push_back(lbListBox.List(i));
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CListManager::SaveListToArray- ") + error.what());
    }
}

void CListManager::AddListItem(CListBox& lbListBox, const std::string& sNewItem) const {
    lbListBox.AddItem(sNewItem);
}

void CListManager::AddListItems(CListBox& lbListBox, const std::vector<std::string>& arsNewItems) const {
    for (const std::string& item : arsNewItems) {
        try {
            lbListBox.AddItem(item);
        } catch (const std::exception&) {
            // An entry that cannot be added is skipped; the others still go in.
        }
    }
}

void CListManager::RemoveListItem(CListBox& lbListBox, std::int32_t lItemToRemove) const {
    lbListBox.RemoveItem(lItemToRemove);
}

void CListManager::RemoveListItems(CListBox& lbListBox,
                                   const std::vector<std::string>& arsItemsToRemove) const {
    try {
        // Each text named k times takes the first k entries of that text. One walk over the list
        // finds them, and they go from the last one back: moving thousands of laps between two
        // lists stays linear.
        std::unordered_map<std::string, int> wanted;
        // Counts how many times each text is asked for: {"a","a","b"} gives a→2 and b→1.
        for (const std::string& item : arsItemsToRemove)
            ++wanted[item];
        std::vector<int> found;
        // The walk stops once as many positions are found as texts were named, so matches near the
        // top spare a walk over a long tail.
        for (int i = 0; i < lbListBox.ListCount() && found.size() < arsItemsToRemove.size(); ++i) {
            const auto entry = wanted.find(lbListBox.List(i));
            // A count of zero means this text's quota is used up, and later copies of it stay.
            if (entry != wanted.end() && entry->second > 0) {
                --entry->second;
                found.push_back(i);
            }
        }
        // Removing from the highest position down keeps each lower recorded position pointing at
        // the same entry. For example, list {"a","b","a"} with texts {"a","a"} records positions 0
        // and 2; 2 goes first, then 0, leaving {"b"}.
        for (auto position = found.rbegin(); position != found.rend(); ++position)
            lbListBox.RemoveItem(*position);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CListManager::RemoveListItems- ") + error.what());
    }
}

void CListManager::MoveItemUp(CListBox& lbListBox) const {
    MoveSelectedItem(lbListBox, true);
}

void CListManager::MoveItemDown(CListBox& lbListBox) const {
    MoveSelectedItem(lbListBox, false);
}

void CListManager::MoveSelectedItem(CListBox& lbListBox, bool bUp) const {
    std::vector<std::string> selected;
    // Only exactly one selected entry moves; the scan below looks it up by its text, not by
    // position.
    if (ListBoxSelectedItems(lbListBox, selected) != 1)
        return;
    const int count = lbListBox.ListCount();
    int from = -1;
    int target = -1;
    // The loop ends as soon as a neighbour is chosen; from keeps the position whose text matched.
    for (int i = 0; i < count && target < 0; ++i) {
        if (lbListBox.List(i) != selected.front())
            continue;
        if (bUp && i > 0)
            target = i - 1;
        else if (!bUp && i < count - 1)
            target = i + 1;
        from = i;
    }
    // No neighbour in that direction (already first for up, or last for down), so nothing changes.
    if (target < 0)
        return;
    const std::string displaced = lbListBox.List(target);
    lbListBox.List(target, selected.front());
    lbListBox.List(from, displaced);
    // The old place is cleared before the new one is marked, so the moved entry ends as the only
    // selected one.
    lbListBox.Selected(from, false);
    lbListBox.Selected(target, true);
}

void CListManager::SelectListItem(CListBox& lbListBox, std::int32_t lItemToSelect) const {
    try {
        // Separate try blocks let the scroll still be tried when selecting fails, and the other
        // way round.
        lbListBox.Selected(lItemToSelect, true);
    } catch (const std::exception&) {
        // A position outside the list selects nothing.
    }
    try {
        lbListBox.TopIndex(lItemToSelect);
    } catch (const std::exception&) {
        // Nor does it scroll.
    }
}

void CListManager::PopulateList(CRowList& list, int count, std::function<std::string(int row)> text) const {
    try {
        // Zero or a negative count is refused before SetRows, so the row list keeps its current
        // rows.
        if (count <= 0)
            throw std::out_of_range("the array has no elements");
        list.SetRows(count, std::move(text));
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CListManager::PopulateList- ") + error.what());
    }
}

void CListManager::SelectListItem(CRowList& list, std::int32_t lItemToSelect) const {
    // This range check stands in for a try block: CRowList's Selected and TopIndex throw
    // std::out_of_range for such positions.
    if (lItemToSelect < 0 || lItemToSelect >= list.ListCount())
        return; // a position outside the list selects nothing and does not scroll
    list.Selected(lItemToSelect, true);
    list.TopIndex(lItemToSelect);
}
