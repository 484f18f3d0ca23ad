#include <krCoreLib/platform/KRMenu.h>

#include <gtest/gtest.h>

// Pop-ups are owned once and never cyclic, found by command in sub-menus,
// and deleted with their sub-menus; stale and made-up handles fail cleanly.
TEST(KRMenu, HandlesStayCheckedAndPopupsFormATree) {
  HMENU root = CreatePopupMenu();
  HMENU child = CreatePopupMenu();
  HMENU grandchild = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuW(root, MF_STRING, 7, L"Seven"));
  EXPECT_TRUE(AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(child), L"Child"));
  EXPECT_TRUE(AppendMenuW(child, MF_POPUP, reinterpret_cast<UINT_PTR>(grandchild), L"Grandchild"));
  EXPECT_TRUE(AppendMenuW(grandchild, MF_STRING | MF_CHECKED, 8, L"Eight"));
  EXPECT_FALSE(AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(child), L"Again"));
  EXPECT_FALSE(AppendMenuW(grandchild, MF_POPUP, reinterpret_cast<UINT_PTR>(root), L"Loop"));
  EXPECT_EQ(GetMenuState(root, 8, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(root, 2, MF_BYPOSITION), 0xFFFFFFFFu);
  EXPECT_TRUE(DeleteMenu(root, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(child) || IsMenu(grandchild));
  EXPECT_TRUE(DestroyMenu(root));
  for (HMENU stale : {root, static_cast<HMENU>(nullptr), reinterpret_cast<HMENU>(~UINT_PTR(0))}) {
    EXPECT_FALSE(IsMenu(stale));
    EXPECT_EQ(GetMenuItemCount(stale), -1);
    EXPECT_FALSE(AppendMenuW(stale, MF_STRING, 1, L"x"));
    EXPECT_FALSE(DestroyMenu(stale));
  }
  // Destroying a pop-up takes its item out of the owner.
  HMENU owner = CreatePopupMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(owner, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"P"));
  EXPECT_TRUE(DestroyMenu(popup));
  EXPECT_EQ(GetMenuItemCount(owner), 0);
  DestroyMenu(owner);
}
