/*
 * Decides whether a string of lower-case letters can be cut, from its first letter to its last,
 * into entries of a fixed syllable table, where the final piece may be just the beginning of an
 * entry. The public function walks the string left to right and marks each position that a
 * sequence of whole syllables can reach; two small scans of the table answer whether a piece is a
 * syllable and whether it begins a longer one. The answer is about spelling alone, so English
 * words such as "can" and "men" pass too. Nothing is kept between calls.
 */
#include "segmenter/pinyin_syllables.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavrin {
namespace {

// The syllables of Mandarin without tones, ü written u or v.
constexpr std::array<std::string_view, 417> kSyllables = {
    "a",     "ai",     "an",    "ang",   "ao",     "ba",    "bai",    "ban",   "bang",  "bao",
    "bei",   "ben",    "beng",  "bi",    "bian",   "biao",  "bie",    "bin",   "bing",  "bo",
    "bu",    "ca",     "cai",   "can",   "cang",   "cao",   "ce",     "cen",   "ceng",  "cha",
    "chai",  "chan",   "chang", "chao",  "che",    "chen",  "cheng",  "chi",   "chong", "chou",
    "chu",   "chua",   "chuai", "chuan", "chuang", "chui",  "chun",   "chuo",  "ci",    "cong",
    "cou",   "cu",     "cuan",  "cui",   "cun",    "cuo",   "da",     "dai",   "dan",   "dang",
    "dao",   "de",     "dei",   "den",   "deng",   "di",    "dia",    "dian",  "diao",  "die",
    "ding",  "diu",    "dong",  "dou",   "du",     "duan",  "dui",    "dun",   "duo",   "e",
    "ei",    "en",     "eng",   "er",    "fa",     "fan",   "fang",   "fei",   "fen",   "feng",
    "fo",    "fou",    "fu",    "ga",    "gai",    "gan",   "gang",   "gao",   "ge",    "gei",
    "gen",   "geng",   "gong",  "gou",   "gu",     "gua",   "guai",   "guan",  "guang", "gui",
    "gun",   "guo",    "ha",    "hai",   "han",    "hang",  "hao",    "he",    "hei",   "hen",
    "heng",  "hong",   "hou",   "hu",    "hua",    "huai",  "huan",   "huang", "hui",   "hun",
    "huo",   "ji",     "jia",   "jian",  "jiang",  "jiao",  "jie",    "jin",   "jing",  "jiong",
    "jiu",   "ju",     "juan",  "jue",   "jun",    "ka",    "kai",    "kan",   "kang",  "kao",
    "ke",    "kei",    "ken",   "keng",  "kong",   "kou",   "ku",     "kua",   "kuai",  "kuan",
    "kuang", "kui",    "kun",   "kuo",   "la",     "lai",   "lan",    "lang",  "lao",   "le",
    "lei",   "leng",   "li",    "lia",   "lian",   "liang", "liao",   "lie",   "lin",   "ling",
    "liu",   "lo",     "long",  "lou",   "lu",     "luan",  "lue",    "lun",   "luo",   "lv",
    "lve",   "ma",     "mai",   "man",   "mang",   "mao",   "me",     "mei",   "men",   "meng",
    "mi",    "mian",   "miao",  "mie",   "min",    "ming",  "miu",    "mo",    "mou",   "mu",
    "na",    "nai",    "nan",   "nang",  "nao",    "ne",    "nei",    "nen",   "neng",  "ni",
    "nian",  "niang",  "niao",  "nie",   "nin",    "ning",  "niu",    "nong",  "nou",   "nu",
    "nuan",  "nue",    "nuo",   "nv",    "nve",    "o",     "ou",     "pa",    "pai",   "pan",
    "pang",  "pao",    "pei",   "pen",   "peng",   "pi",    "pian",   "piao",  "pie",   "pin",
    "ping",  "po",     "pou",   "pu",    "qi",     "qia",   "qian",   "qiang", "qiao",  "qie",
    "qin",   "qing",   "qiong", "qiu",   "qu",     "quan",  "que",    "qun",   "ran",   "rang",
    "rao",   "re",     "ren",   "reng",  "ri",     "rong",  "rou",    "ru",    "rua",   "ruan",
    "rui",   "run",    "ruo",   "sa",    "sai",    "san",   "sang",   "sao",   "se",    "sen",
    "seng",  "sha",    "shai",  "shan",  "shang",  "shao",  "she",    "shei",  "shen",  "sheng",
    "shi",   "shou",   "shu",   "shua",  "shuai",  "shuan", "shuang", "shui",  "shun",  "shuo",
    "si",    "song",   "sou",   "su",    "suan",   "sui",   "sun",    "suo",   "ta",    "tai",
    "tan",   "tang",   "tao",   "te",    "tei",    "teng",  "ti",     "tian",  "tiao",  "tie",
    "ting",  "tong",   "tou",   "tu",    "tuan",   "tui",   "tun",    "tuo",   "wa",    "wai",
    "wan",   "wang",   "wei",   "wen",   "weng",   "wo",    "wu",     "xi",    "xia",   "xian",
    "xiang", "xiao",   "xie",   "xin",   "xing",   "xiong", "xiu",    "xu",    "xuan",  "xue",
    "xun",   "ya",     "yan",   "yang",  "yao",    "ye",    "yi",     "yin",   "ying",  "yo",
    "yong",  "you",    "yu",    "yuan",  "yue",    "yun",   "za",     "zai",   "zan",   "zang",
    "zao",   "ze",     "zei",   "zen",   "zeng",   "zha",   "zhai",   "zhan",  "zhang", "zhao",
    "zhe",   "zhei",   "zhen",  "zheng", "zhi",    "zhong", "zhou",   "zhu",   "zhua",  "zhuai",
    "zhuan", "zhuang", "zhui",  "zhun",  "zhuo",   "zi",    "zong",   "zou",   "zu",    "zuan",
    "zui",   "zun",    "zuo",   "n",     "ng",     "m",     "hm"};

// A linear scan, so the table may be in any order; its last entries ("n", "ng", "m", "hm") stand
// outside the alphabetical order, and a binary search could miss them.
bool isSyllable(std::string_view s) {
  return std::find(kSyllables.begin(), kSyllables.end(), s) != kSyllables.end();
}

// Strictly longer entries only: "xian" passes because of "xiang", while "zhuang" does not and is
// left to isSyllable(). An empty piece would match everything, but the caller passes at least one
// letter.
bool startsSyllable(std::string_view s) {
  return std::any_of(kSyllables.begin(), kSyllables.end(),
                     [&](std::string_view y) { return y.size() > s.size() && y.starts_with(s); });
}

}  // namespace

bool readsAsPinyin(std::string_view word) {
  constexpr std::size_t kLongest = 6;  // "zhuang"
  // Without the first test an empty word would skip the loop and return reach[0], which is true.
  // The length limit bounds the work, since a reachable position may scan the table up to seven
  // times.
  if (word.empty() || word.size() > 64) return false;
  for (char c : word) {
    if (c < 'a' || c > 'z') return false;
  }
  // reach[i]: word[0, i) cuts into whole syllables.
  std::vector<bool> reach(word.size() + 1, false);
  reach[0] = true;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Positions are visited in rising order and marks only go forward, so reach[i] is final here.
    if (!reach[i]) continue;
    const std::string_view rest = word.substr(i);
    if (startsSyllable(rest)) return true;  // the last syllable, still being typed
    // Every length is marked, not just the longest: "fanguo" fails after "fang" but goes on after
    // "fan". The bound by rest.size() keeps i + n within reach.
    for (std::size_t n = 1; n <= kLongest && n <= rest.size(); ++n) {
      if (isSyllable(rest.substr(0, n))) reach[i + n] = true;
    }
  }
  // Reached when no remainder began a longer syllable: "gei" ends here as true, "hello" as false,
  // stuck at "llo" after "he".
  return reach[word.size()];
}

}  // namespace tavrin
