#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CListBox;
class CRowList;

// Stateless helpers over a list box: read the selection, fill a list, copy it, add and remove
// entries by text, move the one selected entry, select an entry. Create one per use.
//
// Entries are identified by their text (exact, case-sensitive). Arrays are std::vector<std::string>
// whose front() is the array's lower bound; which bound that stands for depends on the producer:
//  - selection arrays (ListBoxSelectedItems) run from 1: the k-th selected entry is at [k - 1],
//    and no selection gives an array without elements;
//  - list copies (SaveListToArray) run from 0: entry i is at [i], and an empty list gives one
//    empty text.
// Operations that read an array take it from front() to back() whatever it stands for.
class CListManager {
public:
    // Number of selected entries; the array gets their texts in ascending position order.
    std::int32_t ListBoxSelectedItems(const CListBox& lbGetItems,
                                      std::vector<std::string>& arsSelectedItems) const;
    // The current entry's position as decimal text when any entry is selected, else "".
    std::string ListBoxFirstSelectedItem(const CListBox& lbGetItem) const;
    // Clears the list and adds every element; with bDisplayItemNum each entry is prefixed with its
    // offset from the first element and " - ". An array whose first element is empty leaves the
    // list empty; an array without elements is refused and the list keeps its entries.
    void PopulateList(CListBox& lbListBox, const std::vector<std::string>& arsDataArray,
                      bool bDisplayItemNum) const;
    void SaveListToArray(const CListBox& lbListBox, std::vector<std::string>& arsReturnList) const;
    void AddListItem(CListBox& lbListBox, const std::string& sNewItem) const;
    void AddListItems(CListBox& lbListBox, const std::vector<std::string>& arsNewItems) const;
    // Throws std::out_of_range for a position outside the list.
    void RemoveListItem(CListBox& lbListBox, std::int32_t lItemToRemove) const;
    // Last element first, each removes the lowest entry with its text (if any).
    void RemoveListItems(CListBox& lbListBox, const std::vector<std::string>& arsItemsToRemove) const;
    // Swap the one selected entry with its neighbour; it stays the only selected entry. The two
    // selection changes (old place off, new place on) each run the list's click handling.
    void MoveItemUp(CListBox& lbListBox) const;
    void MoveItemDown(CListBox& lbListBox) const;
    // Selects the entry (running the click handling) and scrolls it to the top; a position outside
    // the list is ignored.
    void SelectListItem(CListBox& lbListBox, std::int32_t lItemToSelect) const;

    // The same for a row list, whose entries are numbered rows made when shown: `count` rows, the
    // text after each number from `text`. No rows at all is refused like an array without
    // elements, and the list keeps its rows.
    void PopulateList(CRowList& list, int count, std::function<std::string(int row)> text) const;
    void SelectListItem(CRowList& list, std::int32_t lItemToSelect) const;

private:
    void MoveSelectedItem(CListBox& lbListBox, bool bUp) const;
};
