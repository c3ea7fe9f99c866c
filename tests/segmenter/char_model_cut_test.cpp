// Cutting by the character model: the states' most probable sequence, with jieba's ties (a
// character the model never saw scores the same in every state, and then S wins), on a model of
// three characters with jieba's start and transition probabilities.
#include "segmenter/char_model_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text.h"

namespace tavrin {
namespace {

using State = CharacterModel::State;

CharacterModel smallModel() {
  CharacterModel model;
  model.setStart(State::B, -0.26268660809250016);
  model.setStart(State::S, -1.4652633398537678);
  model.setTransition(State::B, State::M, -0.916290731874155);
  model.setTransition(State::B, State::E, -0.51082562376599);
  model.setTransition(State::M, State::M, -1.2603623820268226);
  model.setTransition(State::M, State::E, -0.33344856811948514);
  model.setTransition(State::E, State::B, -0.5897149736854513);
  model.setTransition(State::E, State::S, -0.8085250474669937);
  model.setTransition(State::S, State::B, -0.7211965654669841);
  model.setTransition(State::S, State::S, -0.6658631448798212);
  // 一 mostly begins a word, 二 ends one, 三 is one; in B, M, E, S.
  model.addCharacter(u'一', {-0.1, -5, -5, -5});
  model.addCharacter(u'二', {-5, -5, -0.1, -5});
  model.addCharacter(u'三', {-5, -5, -5, -0.1});
  return model;
}

std::vector<std::u16string> cut(const CharacterModel& model, std::u16string_view text) {
  CharModelScratch scratch;
  uint8_t ends[kMaxRunLength];
  const std::size_t count = cutByCharModel(model, text, scratch, ends);
  std::vector<std::u16string> words;
  for (std::size_t k = 0, start = 0; k < count; start = ends[k++]) {
    words.emplace_back(text.substr(start, ends[k] - start));
  }
  return words;
}

TEST(CharModelCut, FollowsTheMostProbableStates) {
  const struct {
    std::u16string_view text;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"一二", {u"一二"}},
      {u"三三", {u"三", u"三"}},
      {u"一二三", {u"一二", u"三"}},
      {u"一一二", {u"一一二"}},  // B M E
      {u"三", {u"三"}},
      // Unseen characters tie in every state, and S is taken; one among known characters makes
      // every state tie from there on.
      {u"四", {u"四"}},
      {u"四四四", {u"四", u"四", u"四"}},
      {u"一四二", {u"一", u"四", u"二"}},
      {u"一四四二三", {u"一", u"四", u"四", u"二", u"三"}},
  };
  const CharacterModel model = smallModel();
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    EXPECT_EQ(cut(model, c.text), c.words);
  }
}

TEST(CharModelCut, CutsARunOfTheLongestLength) {
  const CharacterModel model = smallModel();
  const std::u16string text = test::repeat(u"一二", kMaxRunLength / 2);
  EXPECT_EQ(cut(model, text), std::vector<std::u16string>(kMaxRunLength / 2, u"一二"));
}

}  // namespace
}  // namespace tavrin
