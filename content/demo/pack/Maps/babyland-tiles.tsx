<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="babyland-tiles" tilewidth="48" tileheight="48" tilecount="40" columns="8">
 <image source="babyland-tiles.png" width="384" height="240"/>
 <tile id="0">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="solid" value="up"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="solid" value="down"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="solid" value="top"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="solid" value="top"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="solid" value="top"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="solid" value="up"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="solid" value="down"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="solid" value="full"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="prototype" value="coin"/>
  </properties>
 </tile>
</tileset>
