#ifndef ZILVEX_BASECLASSES_TYPEDPOSTSELECTGROUP_H
#define ZILVEX_BASECLASSES_TYPEDPOSTSELECTGROUP_H

// A postselect group whose members are all of one final class Member.
// While they are, its walks over the members call the members' operations
// directly rather than through their virtual tables (the same calls, in the
// same number and order); otherwise it behaves as a plain PostselectGroup.

#include <type_traits>
#include <typeinfo>

#include "BaseClasses/PostselectGroup.h"

template <class Member>
class TypedPostselectGroup : public PostselectGroup {
  static_assert(std::is_final_v<Member>, "only a final class has calls that bind directly");
  static_assert(std::is_base_of_v<BaseActionClass, Member>, "members are actions");

public:
  bool Enabled() override
  {
    return membersTyped() ? anyMemberEnabled<Member>() : PostselectGroup::Enabled();
  }

  bool EnablingChange() override
  {
    return membersTyped() ? anyMemberEnablingChange<Member>() : PostselectGroup::EnablingChange();
  }

  bool SelectAction() override
  {
    return membersTyped() ? selectMember<Member>() : PostselectGroup::SelectAction();
  }

private:
  // Whether every member is a Member, checked again after each change of
  // the members.
  bool membersTyped()
  {
    if (!checked || checkedEdits != memberEdits) {
      typed = true;
      for (int i = 0; i < memberCount; i++)
        if (members[i] == nullptr || typeid(*members[i]) != typeid(Member))
          typed = false;
      checkedEdits = memberEdits;
      checked = true;
    }
    return typed;
  }

  unsigned checkedEdits = 0;
  bool checked = false;
  bool typed = false;
};

#endif  // ZILVEX_BASECLASSES_TYPEDPOSTSELECTGROUP_H
