#ifndef ZILVEX_BASECLASSES_TYPEDPOSTSELECTGROUP_H
#define ZILVEX_BASECLASSES_TYPEDPOSTSELECTGROUP_H

// A postselect group whose members are all of one final class Member.
// While they are, its walks over the members call the members' operations
// directly rather than through their virtual tables (the same calls, in the
// same number and order); otherwise it behaves as a plain PostselectGroup.

#include <type_traits>
#include <typeinfo>

#include "BaseClasses/PostselectGroup.h"

// Told of every walk that binds the members' calls directly: by default
// no one, and the empty call compiles to nothing.  A test gives a Probe of
// its own to see that the direct walks run.
struct NoTypedWalkProbe {
  static void typedWalk() {}
};

template <class Member, class Probe = NoTypedWalkProbe>
class TypedPostselectGroup : public PostselectGroup {
  static_assert(std::is_final_v<Member>, "only a final class has calls that bind directly");
  static_assert(std::is_base_of_v<BaseActionClass, Member>, "members are actions");

public:
  bool Enabled() override
  {
    if (!membersTyped())
      return PostselectGroup::Enabled();
    Probe::typedWalk();
    return anyMemberEnabled<Member>();
  }

  bool EnablingChange() override
  {
    if (!membersTyped())
      return PostselectGroup::EnablingChange();
    Probe::typedWalk();
    return anyMemberEnablingChange<Member>();
  }

  bool SelectAction() override
  {
    if (!membersTyped())
      return PostselectGroup::SelectAction();
    Probe::typedWalk();
    return selectMember<Member>();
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
